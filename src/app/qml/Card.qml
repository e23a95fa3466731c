import QtQuick
import QtQuick.Controls.Material
import Velmor

// A surface card with rounded corners and a soft shadow.
Pane {
    id: card
    property int radius: Theme.cardRadius
    property int depth: 4
    property color fill: Theme.surface
    padding: 24
    background: Item {
        CardShadow {
            radius: card.radius
            depth: card.depth
        }
        Rectangle {
            anchors.fill: parent
            color: card.fill
            radius: card.radius
        }
    }
}
