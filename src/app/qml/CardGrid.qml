import QtQuick
import QtQuick.Controls.Material
import Velmor

// Cards in rows, as many side by side as the window's width allows (PlatformHelper), each row as
// tall as its tallest card. The rows are a list's, so scrolling and pull-to-refresh stay the
// list's own. Place it centred in its area and give it `areaWidth`, the area's width.
ListView {
    id: grid
    required property var cards
    required property int cardCount
    required property Component cardDelegate
    property real areaWidth: width
    // Width along the area's side kept free of cards (for a floating button).
    property real reservedWidth: 0
    readonly property int columns: PlatformHelper.cardColumns(areaWidth)
    // Room at the sides for the cards' shadows, inside the clip: a shadow that crosses the clip's
    // edge makes the software renderer clip it anew each frame, which slows scrolling.
    readonly property int shadowRoom: 6
    readonly property real cardWidth: (width - 2 * shadowRoom - (columns - 1) * PlatformHelper.cardSpacing) / columns

    width: PlatformHelper.cardGridWidth(areaWidth - reservedWidth - 2 * PlatformHelper.cardSpacing, columns)
    model: Math.ceil(cardCount / columns)
    spacing: PlatformHelper.cardSpacing
    leftMargin: shadowRoom
    rightMargin: shadowRoom
    clip: true
    // Every row of a page is made at once: Tab reaches each card in reading order, wherever the
    // view stands, and scrolling creates nothing.
    cacheBuffer: 20000
    ScrollBar.vertical: ScrollBar {}

    delegate: Row {
        id: cardRow
        required property int index
        property real tallest: 0
        spacing: PlatformHelper.cardSpacing

        function measure() {
            let height = 0
            for (let i = 0; i < cells.count; ++i) {
                const cell = cells.itemAt(i)
                if (cell)
                    height = Math.max(height, cell.implicitHeight)
            }
            tallest = height
        }

        Repeater {
            id: cells
            model: ModelSlice {
                source: grid.cards
                first: cardRow.index * grid.columns
                length: grid.columns
            }
            delegate: grid.cardDelegate
            onItemAdded: (index, item) => {
                item.width = Qt.binding(() => grid.cardWidth)
                item.height = Qt.binding(() => cardRow.tallest)
                item.implicitHeightChanged.connect(cardRow.measure)
                cardRow.measure()
            }
            onItemRemoved: cardRow.measure()
        }
    }

    FocusFollower {
        flickable: grid
    }
}
