import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmor

Page {
    id: root
    required property HomeScreen screen
    background: Rectangle { color: Theme.screenBackground }

    header: ToolBar {
        Material.background: Theme.surface
        Material.elevation: 0
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 16
            spacing: 12
            Logo {
                Layout.preferredWidth: 32
                Layout.preferredHeight: 32
                radius: 8
                iconSize: 20
            }
            Text {
                text: "Velmor"
                color: "white"
                font.pixelSize: 20
                font.weight: Font.Bold
            }
            Item { Layout.fillWidth: true }
            Text {
                Layout.rightMargin: 16
                text: root.screen.username
                color: Theme.mutedText
                font.pixelSize: Theme.bodySize
            }
        }
    }

    Text {
        anchors.centerIn: parent
        text: "Hoş geldiniz, " + root.screen.username
        color: "white"
        font.pixelSize: Theme.titleSize
    }
}
