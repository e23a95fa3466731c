import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmor

Page {
    id: root
    required property ProfileScreen screen
    background: Rectangle { color: Theme.screenBackground }

    header: TitleBar {
        title: root.screen.heading
        onBack: root.screen._close()
    }

    BusyIndicator {
        anchors.centerIn: parent
        visible: root.screen.isLoading
        running: visible
    }

    Flickable {
        id: scroll
        anchors.fill: parent
        visible: !root.screen.isLoading
        contentWidth: width
        contentHeight: cards.implicitHeight + 48
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: cards
            x: (scroll.width - width) / 2
            y: 24
            objectName: "content"
            width: Math.min(PlatformHelper.contentWidth, scroll.width - 48)
            spacing: 20

            // Identity
            Card {
                Layout.fillWidth: true
                ColumnLayout {
                    anchors.left: parent.left
                    anchors.right: parent.right
                    spacing: 8
                    Rectangle {
                        Layout.alignment: Qt.AlignHCenter
                        implicitWidth: 88
                        implicitHeight: 88
                        radius: 44
                        color: Theme.primary
                        Text {
                            anchors.centerIn: parent
                            text: root.screen.avatarLetter
                            color: Theme.text
                            font.pixelSize: 38
                            font.bold: true
                        }
                    }
                    Text {
                        Layout.alignment: Qt.AlignHCenter
                        text: root.screen.displayName
                        textFormat: Text.PlainText
                        color: Theme.text
                        font.pixelSize: 24
                        font.bold: true
                    }
                    Text {
                        Layout.alignment: Qt.AlignHCenter
                        text: root.screen.email
                        textFormat: Text.PlainText
                        color: Theme.mutedText
                        font.pixelSize: Theme.bodySize
                    }
                }
            }

            // Statistics
            SectionCard {
                Layout.fillWidth: true
                visible: root.screen.hasProfile
                title: "İstatistikler"
                Column {
                    Layout.fillWidth: true
                    Repeater {
                        model: root.screen.statistics
                        RowLayout {
                            required property var modelData
                            width: parent ? parent.width : 0
                            height: 36
                            Text {
                                Layout.fillWidth: true
                                text: modelData.label
                                color: Theme.mutedText
                                font.pixelSize: Theme.bodySize
                            }
                            Text {
                                text: modelData.value
                                textFormat: Text.PlainText
                                color: Theme.text
                                font.pixelSize: Theme.bodySize
                                font.bold: true
                            }
                        }
                    }
                }
            }

            // Plan
            Pane {
                Layout.fillWidth: true
                visible: root.screen.hasProfile
                padding: 24
                background: Rectangle {
                    radius: Theme.cardRadius
                    gradient: Gradient {
                        orientation: Gradient.Horizontal
                        GradientStop { position: 0; color: Theme.primary }
                        GradientStop { position: 1; color: Theme.gradientEnd }
                    }
                }
                ColumnLayout {
                    anchors.left: parent.left
                    anchors.right: parent.right
                    spacing: 14
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 8
                        Icon { name: "star"; color: Theme.gold }
                        Text {
                            Layout.fillWidth: true
                            text: root.screen.planName
                            textFormat: Text.PlainText
                            color: Theme.text
                            font.pixelSize: 20
                            font.bold: true
                            elide: Text.ElideRight
                        }
                        Rectangle {
                            // Told to the row as its preferred width, so that the row lays out
                            // again when the badge's text changes and the badge stays in the card.
                            Layout.preferredWidth: badgeRow.implicitWidth + 16
                            implicitHeight: 28
                            radius: 14
                            color: Qt.rgba(1, 1, 1, 0.18)
                            RowLayout {
                                id: badgeRow
                                anchors.centerIn: parent
                                spacing: 4
                                Icon {
                                    name: root.screen.isFreePlan ? "close" : "check_circle"
                                    size: 16
                                    color: root.screen.isFreePlan ? Theme.text : Theme.success
                                }
                                Text {
                                    text: root.screen.badgeText
                                    textFormat: Text.PlainText
                                    color: Theme.text
                                    font.pixelSize: 13
                                    font.bold: true
                                }
                            }
                        }
                    }
                    UsageLine {
                        Layout.fillWidth: true
                        iconName: "description"
                        text: root.screen.notesText
                        unlimited: root.screen.notesUnlimited
                        percent: root.screen.notesPercent
                        barColor: root.screen.notesColor
                    }
                    UsageLine {
                        Layout.fillWidth: true
                        iconName: "storage"
                        text: root.screen.storageText
                        unlimited: root.screen.storageUnlimited
                        percent: root.screen.storagePercent
                        barColor: root.screen.storageColor
                    }
                    Flow {
                        Layout.fillWidth: true
                        spacing: 8
                        Repeater {
                            model: root.screen.features
                            Rectangle {
                                required property var modelData
                                width: chipRow.implicitWidth + 20
                                height: 30
                                radius: 15
                                color: Qt.rgba(1, 1, 1, modelData.enabled ? 0.2 : 0.08)
                                border.width: 1
                                border.color: Qt.rgba(1, 1, 1, modelData.enabled ? 0.7 : 0.2)
                                RowLayout {
                                    id: chipRow
                                    anchors.centerIn: parent
                                    spacing: 4
                                    Icon {
                                        name: modelData.enabled ? "check" : "close"
                                        size: 16
                                        color: modelData.enabled ? Theme.success : Theme.mutedText
                                    }
                                    Text {
                                        text: modelData.text
                                        color: modelData.enabled ? Theme.text : Theme.mutedText
                                        font.pixelSize: 13
                                    }
                                }
                            }
                        }
                    }
                    // Transfers that wait for approval, with the way to their list.
                    ItemDelegate {
                        id: pendingPayments
                        Layout.fillWidth: true
                        visible: root.screen.pendingPaymentCount > 0
                        padding: 10
                        Accessible.name: root.screen.pendingPaymentsText
                        onClicked: root.screen._openPendingPayments()
                        background: Rectangle {
                            radius: 10
                            color: Qt.rgba(0, 0, 0, pendingPayments.hovered ? 0.3 : 0.2)
                            border.width: pendingPayments.visualFocus ? 2 : 1
                            border.color: pendingPayments.visualFocus ? Theme.text : Theme.warning
                        }
                        contentItem: RowLayout {
                            spacing: 8
                            Icon { name: "hourglass_empty"; color: Theme.warning }
                            Text {
                                Layout.fillWidth: true
                                text: root.screen.pendingPaymentsText
                                color: Theme.text
                                font.weight: Font.DemiBold
                                wrapMode: Text.Wrap
                            }
                            Text {
                                text: "Bekleyen Ödemeler"
                                color: Theme.warning
                                font.pixelSize: Theme.smallSize
                            }
                            Icon { name: "chevron_right"; color: Theme.warning }
                        }
                    }
                    PlanActionArea {
                        Layout.fillWidth: true
                        screen: root.screen
                    }
                }
            }

            // Options
            SectionCard {
                Layout.fillWidth: true
                OptionRow {
                    Layout.fillWidth: true
                    iconName: "person"
                    title: "Hesap Bilgileri"
                    subtitle: "Profil bilgilerinizi görüntüleyin"
                    onClicked: root.screen._openAccountInfo()
                }
                Divider {}
                OptionRow {
                    Layout.fillWidth: true
                    iconName: "settings"
                    title: "Ayarlar"
                    subtitle: "Uygulama ayarlarını düzenleyin"
                    onClicked: root.screen._openSettings()
                }
                Divider {}
                OptionRow {
                    Layout.fillWidth: true
                    iconName: "logout"
                    title: "Çıkış Yap"
                    subtitle: "Hesabınızdan güvenli çıkış yapın"
                    destructive: true
                    onClicked: root.screen._logout()
                }
            }
        }
    }
}
