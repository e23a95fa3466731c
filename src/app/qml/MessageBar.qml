import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmor

// The window's transient message line, drawn from the MessageLine object. Whoever shows it places
// it along the window's bottom edge and gives it its implicit height.
Rectangle {
    id: bar
    required property MessageLine messageLine
    visible: messageLine.showing
    color: messageLine.hasColor ? messageLine.color : Theme.snackbarDefault
    radius: messageLine.floating ? 10 : 0
    implicitHeight: Math.max(48, row.implicitHeight + 20)

    Accessible.role: Accessible.AlertMessage
    Accessible.name: messageLine.text

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 8
        Icon {
            visible: bar.messageLine.icon.length > 0
            name: bar.messageLine.icon
        }
        Text {
            Layout.fillWidth: true
            text: bar.messageLine.text
            color: Theme.text
            font.pixelSize: Theme.bodySize - 1
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
        }
        VTextButton {
            visible: bar.messageLine.actionText.length > 0
            text: bar.messageLine.actionText
            textColor: Theme.text
            onClicked: bar.messageLine.triggerAction()
        }
    }
}
