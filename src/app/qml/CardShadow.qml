import QtQuick
import Velmor

// The soft shadow under a card, filling the card's outline. Drawn with plain rectangles, so that
// it shows with every scene graph backend, the software one included. Under a card that is its
// parent it needs `z: -1`.
Item {
    id: shadow
    property int radius: Theme.cardRadius
    property int depth: 4
    anchors.fill: parent
    Repeater {
        model: shadow.depth > 0 ? 3 : 0
        Rectangle {
            required property int index
            x: -index * 2
            y: shadow.depth / 2 + index
            width: shadow.width + index * 4
            height: shadow.height + index * 2
            radius: shadow.radius + index * 2
            color: Qt.rgba(0, 0, 0, 0.16 - index * 0.04)
        }
    }
}
