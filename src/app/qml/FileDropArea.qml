import QtQuick

// Files dragged from the desktop onto a screen: only a drag that carries addresses is taken, and its
// drop hands them on. Which of them are local files is the screen's business.
DropArea {
    id: area
    signal filesDropped(var urls)
    onEntered: drag => drag.accepted = drag.hasUrls
    onDropped: drop => {
        if (!drop.hasUrls)
            return
        drop.accept(Qt.CopyAction)
        area.filesDropped(drop.urls)
    }
}
