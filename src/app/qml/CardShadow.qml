import QtQuick
import Velmor

// The soft shadow under a card, filling the card's outline. Drawn with plain rectangles, so that
// it shows with every scene graph backend, the software one included. Under a card that is its
// parent it needs `z: -1`, and the card must be opaque.
Item {
    id: shadow
    property int radius: Theme.cardRadius
    property int depth: 4
    // The shadow's hue; its depth fades it out.
    property color color: Qt.rgba(0, 0, 0, 1)
    anchors.fill: parent
    visible: depth > 0

    // Each layer is only the band of its outline that shows around the card (its sides, its lower
    // edge and the rounding of the corners): the inside, hidden under the card, is left unpainted,
    // which spares the software renderer from blending whole card areas three times a frame.
    component Layer: Rectangle {
        required property int step
        x: -step * 2
        y: shadow.depth / 2 + step
        width: shadow.width + step * 4
        height: shadow.height + step * 2
        radius: shadow.radius + step * 2
        color: "transparent"
        border.width: Math.min(shadow.depth / 2 + step * 3 + shadow.radius, Math.min(width, height) / 2)
        border.color: Qt.rgba(shadow.color.r, shadow.color.g, shadow.color.b, 0.16 - step * 0.04)
    }
    Layer { step: 0 }
    Layer { step: 1 }
    Layer { step: 2 }
}
