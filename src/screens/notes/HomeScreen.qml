import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmor

Page {
    id: root
    required property HomeScreen screen
    // A card's menu prints and exports its note.
    NoteExportActions { id: exportActions }
    // The bars along the bottom edge, which the window's message line stands above.
    readonly property real messageClearance: (downloadBar.visible ? downloadBar.height : 0) + (pagination.visible ? pagination.height : 0)
    background: Rectangle { color: Theme.screenBackground }

    header: ToolBar {
        Material.background: Theme.surface
        Material.elevation: 0
        implicitHeight: 60
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 8
            spacing: 4
            Logo {
                Layout.preferredWidth: 32
                Layout.preferredHeight: 32
                radius: 8
                iconSize: 20
            }
            Text {
                Layout.leftMargin: 8
                text: "Velmor"
                color: Theme.text
                font.pixelSize: 20
                font.weight: Font.Bold
            }
            Item { Layout.fillWidth: true }
            BarButton { iconName: "refresh"; tip: "Yenile"; shortcuts: ["F5", "Ctrl+R"]; onClicked: root.screen._loadNotes(1) }
            BarButton { iconName: "search"; tip: "Arama"; shortcuts: ["Ctrl+F"]; onClicked: root.screen._showSearchDialog() }
            BarButton { iconName: "filter_list"; tip: "Filtreler"; onClicked: root.screen._showFiltersDialog() }
            BarButton { iconName: "archive"; tip: "Arşiv"; onClicked: root.screen._openArchive() }
            BarButton { iconName: "delete"; tip: "Çöp Kutusu"; onClicked: root.screen._openTrash() }
            BarButton {
                id: bell
                iconName: "notifications"
                tip: "Bildirimler"
                onClicked: root.screen._openNotifications()
                Rectangle {
                    visible: root.screen.badgeText.length > 0
                    anchors.right: parent.right
                    anchors.top: parent.top
                    anchors.margins: 4
                    width: Math.max(16, badge.implicitWidth + 8)
                    height: 16
                    radius: 8
                    color: Theme.error
                    Text {
                        id: badge
                        anchors.centerIn: parent
                        text: root.screen.badgeText
                        color: Theme.text
                        font.pixelSize: 9
                        font.bold: true
                    }
                }
            }
            BarButton {
                iconName: "account_circle"
                tip: root.screen.username
                onClicked: userMenu.open()
                Menu {
                    id: userMenu
                    y: parent.height
                    MenuItem {
                        text: root.screen.username
                        icon.name: ""
                        contentItem: RowLayout {
                            spacing: 12
                            Icon { name: "person"; color: Theme.text }
                            Text { text: root.screen.username; color: Theme.text; font.pixelSize: 15 }
                        }
                        onTriggered: root.screen._openProfile()
                    }
                    MenuSeparator {}
                    MenuItem {
                        text: "Çıkış Yap"
                        contentItem: RowLayout {
                            spacing: 12
                            Icon { name: "logout"; color: Theme.error }
                            Text { text: "Çıkış Yap"; color: Theme.error; font.pixelSize: 15 }
                        }
                        onTriggered: root.screen._logout()
                    }
                }
            }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        FilterChipRow {
            objectName: "filterChips"
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: list.width
            Layout.rightMargin: list.reservedWidth
            Layout.topMargin: 16
            chips: root.screen.filterChips
            onCleared: kind => root.screen._clearFilter(kind)
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            // Only an empty list gives way to the spinner: a reload keeps the cards in view.
            BusyIndicator {
                anchors.centerIn: parent
                visible: root.screen.isLoading && list.count === 0
                running: visible
            }

            CardGrid {
                id: list
                anchors.top: parent.top
                anchors.bottom: parent.bottom
                anchors.horizontalCenter: parent.horizontalCenter
                // Centred in the room left of the "+" button's gutter.
                anchors.horizontalCenterOffset: -reservedWidth / 2
                anchors.margins: 16
                objectName: "content"
                areaWidth: parent.width
                // A column along the right edge for the "+" button, so that no card ever scrolls
                // under it.
                reservedWidth: newNoteButton.width + 2 * newNoteButton.anchors.rightMargin - 2 * PlatformHelper.cardSpacing
                visible: count > 0
                opacity: root.screen.isLoading ? 0.5 : 1
                Behavior on opacity { NumberAnimation { duration: 150 } }
                cards: root.screen.visibleNotes
                cardCount: root.screen.visibleNotes.count
                // The list ends with room for the "+" button, so that it covers no card's dates or menu.
                bottomMargin: newNoteButton.height + 24
                boundsBehavior: Flickable.DragOverBounds
                // Dragging the list down past its top reloads page 1.
                onDragEnded: {
                    if (contentY < originY - 80)
                        root.screen._loadNotes(1)
                }
                cardDelegate: NoteCard {
                    required property int sourceIndex
                    onOpened: root.screen._openNoteAt(sourceIndex)
                    onActionChosen: value => {
                        if (value === "print")
                            exportActions.printNote(root.screen.exportPartsAt(sourceIndex))
                        else if (value === "pdf" || value === "html" || value === "txt")
                            exportActions.exportNote(value, root.screen.exportPartsAt(sourceIndex))
                        else
                            root.screen._handleNoteAction(value, sourceIndex)
                    }
                    onAttachmentClicked: attachmentIndex => root.screen._openAttachmentAt(sourceIndex, attachmentIndex)
                }
            }

            Rectangle {
                objectName: "reloadIndicator"
                anchors.top: parent.top
                anchors.topMargin: 8
                anchors.horizontalCenter: list.horizontalCenter
                visible: root.screen.isLoading && list.count > 0
                width: reloadRow.implicitWidth + 24
                height: reloadRow.implicitHeight + 12
                radius: height / 2
                color: Theme.surface
                border.color: Theme.border
                Accessible.role: Accessible.StaticText
                Accessible.name: "yenileniyor…"
                Row {
                    id: reloadRow
                    anchors.centerIn: parent
                    spacing: 8
                    BusyIndicator {
                        width: 20
                        height: 20
                        padding: 0
                        running: parent.parent.visible
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    Text {
                        text: "yenileniyor…"
                        color: Theme.mutedText
                        font.pixelSize: Theme.smallSize
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
            }

            LoadFailedState {
                anchors.centerIn: parent
                visible: !root.screen.isLoading && list.count === 0 && failure.failed
                failure: root.screen.loadFailure
                textWidth: Math.min(480, parent.width - 48)
            }

            ColumnLayout {
                anchors.centerIn: parent
                visible: !root.screen.isLoading && list.count === 0 && !root.screen.loadFailure.failed
                spacing: 8
                Icon {
                    Layout.alignment: Qt.AlignHCenter
                    name: "note"
                    size: 80
                    color: Theme.dimText
                }
                // With a search or filter active, the empty list says that nothing matches it.
                Text {
                    Layout.alignment: Qt.AlignHCenter
                    text: root.screen.filtersActive ? root.screen.noMatchTitle : "Henüz not yok"
                    color: Theme.mutedText
                    font.pixelSize: 20
                }
                Text {
                    Layout.alignment: Qt.AlignHCenter
                    Layout.maximumWidth: root.width - 48
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: root.screen.filtersActive ? root.screen.noMatchHint : "İlk notunuzu oluşturmak için + butonuna basın"
                    color: Theme.dimText
                    font.pixelSize: Theme.bodySize
                }
            }
        }

        TransferBar {
            id: downloadBar
            Layout.fillWidth: true
            progress: root.screen.download
        }

        PaginationBar {
            id: pagination
            Layout.fillWidth: true
            visible: root.screen.totalPages > 1
            currentPage: root.screen.currentPage
            totalPages: root.screen.totalPages
            pageNumbers: root.screen.pageNumbers
            onPageRequested: page => root.screen._loadNotes(page)
        }
    }

    // The "+" button, floating at the bottom right.
    AbstractButton {
        id: newNoteButton
        objectName: "newNoteButton"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 24
        // Above the bars at the bottom (the download bar's cancel control sits at its right end),
        // and above a message while one is showing.
        anchors.bottomMargin: 24 + root.messageClearance + (root.ApplicationWindow.window ? root.ApplicationWindow.window.messageSpace : 0)
        width: 60
        height: 60
        hoverEnabled: true
        Accessible.name: "Yeni not"
        ToolTip.text: "Yeni not (Ctrl+N)"
        ToolTip.visible: hovered || visualFocus
        ToolTip.delay: 500
        background: Rectangle {
            radius: 30
            border.width: newNoteButton.visualFocus ? 2 : 0
            border.color: Theme.text
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: Theme.primary }
                GradientStop { position: 1; color: Theme.gradientEnd }
            }
        }
        contentItem: Item {
            Icon {
                anchors.centerIn: parent
                name: "add"
                size: 30
            }
        }
        onClicked: root.screen._openCreateNote()
        HoverHandler { cursorShape: Qt.PointingHandCursor }
        Shortcut {
            sequence: "Ctrl+N"
            enabled: newNoteButton.visible
            onActivated: newNoteButton.clicked()
        }
    }
}
