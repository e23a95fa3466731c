import QtQuick
import Velmor

// Keeps the keyboard's focus in view: when a control inside `flickable` takes the focus (by Tab
// among others), the view scrolls just enough to show it whole, with a margin.
Item {
    id: follower
    required property Flickable flickable
    property real margin: 16

    function follow(item) {
        const view = follower.flickable
        if (!item || !view || !view.visible)
            return
        let ancestor = item.parent
        while (ancestor && ancestor !== view.contentItem)
            ancestor = ancestor.parent
        if (!ancestor)
            return
        const rect = item.mapToItem(view.contentItem, 0, 0, item.width, item.height)
        let y = view.contentY
        if (rect.y + rect.height + margin > y + view.height)
            y = rect.y + rect.height + margin - view.height
        if (rect.y - margin < y)
            y = rect.y - margin
        const lowest = view.originY - view.topMargin
        const highest = Math.max(lowest, view.originY + view.contentHeight + view.bottomMargin - view.height)
        view.contentY = Math.max(lowest, Math.min(y, highest))
    }

    Connections {
        target: follower.Window.window
        function onActiveFocusItemChanged() { follower.follow(follower.Window.activeFocusItem) }
    }
}
