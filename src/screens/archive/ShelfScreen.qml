import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmor

// The archive or the trash: its title bar, the list of cards and the pagination bar.
Page {
    id: root
    required property ShelfScreen screen
    // The bars along the bottom edge, which the window's message line stands above.
    readonly property real messageClearance: (downloadBar.visible ? downloadBar.height : 0) + pagination.height
    background: Rectangle { color: Theme.screenBackground }

    header: TitleBar {
        title: root.screen.title
        onBack: root.screen.goHome()
        BarButton { iconName: "search"; tip: "Arama"; shortcuts: ["Ctrl+F"]; onClicked: root.screen.showSearchDialog() }
        BarButton { iconName: "home"; tip: "Ana Sayfa"; onClicked: root.screen.goHome() }
        BarButton { iconName: root.screen.otherIcon; tip: root.screen.otherTip; onClicked: root.screen.openOtherShelf() }
        BarButton {
            iconName: "account_circle"
            tip: root.screen.username
            onClicked: userMenu.open()
            Menu {
                id: userMenu
                y: parent.height
                component UserMenuItem: MenuItem {
                    id: entry
                    property string iconName
                    property color iconColor
                    property color textColor: Theme.text
                    Accessible.name: text
                    contentItem: RowLayout {
                        spacing: 12
                        Icon { name: entry.iconName; color: entry.iconColor }
                        Text { text: entry.text; color: entry.textColor; font.pixelSize: 15 }
                    }
                }
                UserMenuItem {
                    text: "Profil"
                    iconName: "person"
                    iconColor: Theme.primary
                    onTriggered: root.screen.openProfile()
                }
                UserMenuItem {
                    text: "Çıkış"
                    iconName: "logout"
                    iconColor: Theme.error
                    textColor: Theme.error
                    onTriggered: root.screen.logout()
                }
            }
        }
    }

    Shortcut {
        sequences: ["F5", "Ctrl+R"]
        enabled: root.visible
        onActivated: root.screen.loadPage(root.screen.currentPage)
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        FilterChipRow {
            objectName: "filterChips"
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: list.width
            Layout.topMargin: 16
            chips: root.screen.filterChips
            onCleared: root.screen.clearSearch()
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            BusyIndicator {
                anchors.centerIn: parent
                visible: root.screen.isLoading
                running: visible
            }

            CardGrid {
                id: list
                anchors.top: parent.top
                anchors.bottom: parent.bottom
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.margins: 16
                objectName: "content"
                areaWidth: parent.width
                visible: !root.screen.isLoading && count > 0
                cards: root.screen.notes
                cardCount: root.screen.notes.count
                cardDelegate: ShelfNoteCard {
                    required property int sourceIndex
                    iconName: root.screen.cardIcon
                    iconColor: root.screen.cardIconColor
                    attachmentsLinked: root.screen.attachmentsOpen
                    buttons: root.screen.cardButtons
                    onButtonClicked: action => root.screen.cardAction(action, sourceIndex)
                    onAttachmentClicked: attachmentIndex => root.screen.attachmentTapped(sourceIndex, attachmentIndex)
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
                spacing: 12
                Icon {
                    Layout.alignment: Qt.AlignHCenter
                    name: root.screen.emptyIcon
                    size: 80
                    color: Theme.dimText
                }
                Text {
                    Layout.alignment: Qt.AlignHCenter
                    // A search that found nothing says so.
                    text: root.screen.filterChips.length > 0 ? root.screen.noMatchTitle : root.screen.emptyText
                    color: Theme.dimText
                    font.pixelSize: 18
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
            plain: true
            currentPage: root.screen.currentPage
            totalPages: root.screen.totalPages
            pageNumbers: root.screen.pageNumbers
            onPageRequested: page => root.screen.loadPage(page)
        }
    }
}
