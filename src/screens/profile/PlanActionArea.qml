import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmor

// What the user can do about the plan: a Pro box, a renewal, a Premium box or an upgrade.
ColumnLayout {
    id: area
    required property ProfileScreen screen
    readonly property int action: screen.planAction
    readonly property color boxColor: action === ProfileScreen.ProBox ? Theme.warning : action === ProfileScreen.RenewPremium ? Theme.error : Theme.violet
    spacing: 10

    Rectangle {
        visible: area.action !== ProfileScreen.Upgrade
        Layout.fillWidth: true
        implicitHeight: boxColumn.implicitHeight + 24
        radius: 12
        color: Qt.rgba(area.boxColor.r, area.boxColor.g, area.boxColor.b, 0.25)
        border.width: 1
        border.color: area.boxColor
        ColumnLayout {
            id: boxColumn
            anchors.fill: parent
            anchors.margins: 12
            spacing: 4
            RowLayout {
                spacing: 8
                Icon {
                    name: area.action === ProfileScreen.ProBox ? "business" : area.action === ProfileScreen.RenewPremium ? "warning" : "star"
                    color: area.boxColor
                }
                Text {
                    Layout.fillWidth: true
                    text: area.action === ProfileScreen.ProBox ? "Pro İşletme planından faydalanıyorsunuz!"
                        : area.action === ProfileScreen.RenewPremium ? "Premium süreniz dolmuş!"
                        : "Premium özelliklerden faydalanıyorsunuz!"
                    color: Theme.text
                    font.pixelSize: 14
                    font.bold: true
                    wrapMode: Text.Wrap
                }
            }
            Text {
                visible: area.action !== ProfileScreen.RenewPremium && area.screen.remainingTime.length > 0
                text: area.screen.remainingTime
                color: Qt.lighter(area.boxColor, 1.4)
                font.pixelSize: 13
            }
        }
    }
    VButton {
        visible: area.action === ProfileScreen.RenewPremium
        Layout.fillWidth: true
        text: "Plan Yenile"
        fillColor: Theme.violet
        onClicked: area.screen._openPlanSelection()
    }
    Button {
        id: upgrade
        visible: area.action === ProfileScreen.Upgrade
        Layout.fillWidth: true
        text: "Premium'a Yükselt"
        font.capitalization: Font.MixedCase
        font.pixelSize: Theme.bodySize
        font.weight: Font.DemiBold
        Accessible.name: text
        background: Rectangle {
            implicitHeight: 52
            radius: 12
            color: upgrade.down ? Qt.darker(Theme.text, 1.1) : Theme.text
        }
        contentItem: Text {
            text: upgrade.text
            font: upgrade.font
            color: Theme.primary
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
        onClicked: area.screen._openPlanSelection()
    }
}
