import QtQuick
import QtQuick.Controls.Material
import Velmor

// A surface card with rounded corners and a soft shadow. The shadow is drawn with plain
// rectangles, so it shows with every scene graph backend, the software one included.
Pane {
    id: card
    property int radius: Theme.cardRadius
    property int depth: 4
    property color fill: Theme.surface
    padding: 24
    background: Item {
        Repeater {
            model: card.depth > 0 ? 3 : 0
            Rectangle {
                required property int index
                x: -index * 2
                y: card.depth / 2 + index
                width: parent.width + index * 4
                height: parent.height + index * 2
                radius: card.radius + index * 2
                color: Qt.rgba(0, 0, 0, 0.16 - index * 0.04)
            }
        }
        Rectangle {
            anchors.fill: parent
            color: card.fill
            radius: card.radius
        }
    }
}
