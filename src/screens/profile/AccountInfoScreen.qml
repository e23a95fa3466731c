import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmor

Page {
    id: root
    required property AccountInfoScreen screen
    background: Rectangle { color: Theme.screenBackground }

    header: TitleBar {
        title: root.screen.heading
        onBack: root.screen._close()
    }

    Flickable {
        id: scroll
        anchors.fill: parent
        contentWidth: width
        contentHeight: sections.implicitHeight + 48
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: sections
            x: (scroll.width - width) / 2
            y: 24
            objectName: "content"
            width: Math.min(PlatformHelper.contentWidth, scroll.width - 48)
            spacing: 20

            InfoSection {
                Layout.fillWidth: true
                title: "Kullanıcı Bilgileri"
                rowList: root.screen.userRows
            }
            InfoSection {
                Layout.fillWidth: true
                visible: root.screen.subscriptionRows.length > 0
                title: "Abonelik Bilgileri"
                rowList: root.screen.subscriptionRows
            }
        }
    }
}
