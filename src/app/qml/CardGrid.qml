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
    // Rows are made as they come near the view and let go far from it, so that a long page costs
    // what shows and its surroundings, not all of its cards. A row just past either edge is made
    // with the scroll that brings it there (not later in the background): Tab and Shift+Tab find
    // the next row's cards even when the focus moves faster than the background work. The cache
    // keeps three screenfuls each way, a laptop's whole page: the software renderer makes a row
    // within a frame, which a scroll up and down the page should not pay again and again.
    property real tallestRow: 0
    displayMarginBeginning: tallestRow + spacing
    displayMarginEnd: tallestRow + spacing
    cacheBuffer: Math.max(0, 3 * height)
    ScrollBar.vertical: ScrollBar {}

    delegate: Item {
        id: cardRow
        required property int index
        property real tallest: 0
        width: cells.implicitWidth
        height: tallest

        function measure() {
            let height = 0
            for (let i = 0; i < cellRepeater.count; ++i) {
                const cell = cellRepeater.itemAt(i)
                if (cell)
                    height = Math.max(height, cell.implicitHeight)
            }
            tallest = height
            grid.tallestRow = Math.max(grid.tallestRow, height)
        }

        // Made after its neighbours when the view scrolls back up; Tab still walks it before them.
        Component.onCompleted: ReadingOrder.place(cardRow, index)

        Row {
            id: cells
            spacing: PlatformHelper.cardSpacing

            Repeater {
                id: cellRepeater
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
    }

    FocusFollower {
        flickable: grid
    }
}
