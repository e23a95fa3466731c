import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmor

Page {
    id: root
    required property NotificationListScreen screen
    background: Rectangle { color: Theme.screenBackground }

    header: TitleBar {
        title: root.screen.heading
        onBack: root.screen._close()
        titleExtras: Rectangle {
            visible: root.screen.unreadCount > 0
            implicitWidth: pill.implicitWidth + 16
            implicitHeight: 22
            radius: 11
            color: Theme.error
            Text {
                id: pill
                anchors.centerIn: parent
                text: root.screen.unreadCount + " yeni"
                color: Theme.text
                font.pixelSize: 12
                font.bold: true
            }
        }
        BarButton {
            iconName: "done_all"
            tip: "Tümünü Okundu İşaretle"
            enabled: root.screen.unreadCount > 0
            opacity: enabled ? 1 : 0.4
            onClicked: root.screen._markAllAsRead()
        }
        BarButton {
            iconName: "send"
            tip: "Test Bildirimi Gönder"
            onClicked: root.screen._sendTestNotification()
        }
    }

    Shortcut {
        sequences: ["F5", "Ctrl+R"]
        enabled: root.visible
        onActivated: root.screen._loadNotifications()
    }

    BusyIndicator {
        anchors.centerIn: parent
        visible: root.screen.isLoading
        running: visible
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
        spacing: 10
        Icon {
            Layout.alignment: Qt.AlignHCenter
            name: "notifications_off"
            size: 80
            color: Theme.dimText
        }
        Text {
            Layout.alignment: Qt.AlignHCenter
            text: "Henüz bildirim yok"
            color: Theme.mutedText
            font.pixelSize: 20
        }
        Text {
            Layout.alignment: Qt.AlignHCenter
            text: "Yeni bildirimler burada görünecek"
            color: Theme.dimText
            font.pixelSize: Theme.bodySize
        }
        IconTextButton {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 12
            iconName: "send"
            text: "Test Bildirimi Gönder"
            onClicked: root.screen._sendTestNotification()
        }
    }

    ListView {
        id: list
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.margins: 16
        objectName: "content"
        width: Math.min(PlatformHelper.contentWidth, parent.width - 32)
        visible: !root.screen.isLoading && count > 0
        model: root.screen.notifications
        spacing: 12
        clip: true
        reuseItems: true
        boundsBehavior: Flickable.DragOverBounds
        ScrollBar.vertical: ScrollBar {}
        // Tab to a notification below the view scrolls it in.
        FocusFollower {
            flickable: list
        }
        // Dragging the list down past its top loads it again.
        onDragEnded: {
            if (contentY < originY - 80)
                root.screen._loadNotifications()
        }
        delegate: Item {
            id: row
            required property int index
            required property string title
            required property string message
            required property string age
            required property string iconName
            required property color iconColor
            required property bool unread
            width: ListView.view.width
            implicitHeight: content.implicitHeight + 32

            CardShadow {
                visible: row.unread
                radius: 16
                depth: 4
                color: Theme.primary
                z: -1
            }
            Rectangle {
                anchors.fill: parent
                radius: 16
                color: row.unread ? Theme.fieldFill : Theme.surface
                border.width: row.unread ? 2 : 1
                border.color: row.unread ? Theme.primary : Theme.border
            }
            RowLayout {
                id: content
                anchors.fill: parent
                anchors.margins: 16
                spacing: 14
                Rectangle {
                    Layout.alignment: Qt.AlignTop
                    implicitWidth: 44
                    implicitHeight: 44
                    radius: 12
                    color: Theme.screenBackground
                    Icon {
                        anchors.centerIn: parent
                        name: row.iconName
                        color: row.iconColor
                    }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 4
                    RowLayout {
                        Layout.fillWidth: true
                        Text {
                            Layout.fillWidth: true
                            text: row.title
                            textFormat: Text.PlainText
                            color: Theme.text
                            font.pixelSize: 16
                            font.weight: row.unread ? Font.DemiBold : Font.Medium
                            wrapMode: Text.Wrap
                        }
                        Rectangle {
                            visible: row.unread
                            implicitWidth: 8
                            implicitHeight: 8
                            radius: 4
                            color: Theme.error
                        }
                    }
                    Text {
                        Layout.fillWidth: true
                        text: row.message
                        textFormat: Text.PlainText
                        color: Theme.mutedText
                        font.pixelSize: 14
                        wrapMode: Text.Wrap
                    }
                    Text {
                        text: row.age
                        color: Theme.dimText
                        font.pixelSize: 12
                    }
                }
            }
            ClickArea {
                anchors.fill: parent
                name: row.title
                ringRadius: 16
                onActivated: root.screen._markAsReadAt(row.index)
            }
        }
    }
}
