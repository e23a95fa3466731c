import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmor

ColumnLayout {
    id: content
    required property PaymentStatusDialog screen
    spacing: 10

    Text {
        text: "Ödeme Durumu"
        color: Theme.text
        font.pixelSize: 20
        font.bold: true
    }
    Text {
        Layout.fillWidth: true
        text: content.screen.planLine
        textFormat: Text.PlainText
        color: Theme.text
        wrapMode: Text.Wrap
    }
    Text {
        Layout.fillWidth: true
        text: content.screen.amountLine
        textFormat: Text.PlainText
        color: Theme.success
        wrapMode: Text.Wrap
    }
    Text {
        Layout.fillWidth: true
        text: content.screen.statusLine
        textFormat: Text.PlainText
        color: Theme.text
        wrapMode: Text.Wrap
    }
    Text {
        Layout.fillWidth: true
        text: content.screen.message
        textFormat: Text.PlainText
        color: Theme.mutedText
        wrapMode: Text.Wrap
    }
    Text {
        Layout.fillWidth: true
        visible: text.length > 0
        text: content.screen.notice
        textFormat: Text.PlainText
        color: Theme.warning
        wrapMode: Text.Wrap
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    Text {
        visible: content.screen.hasAdminNotes
        text: "Admin Notu:"
        color: Theme.error
        font.bold: true
    }
    Text {
        Layout.fillWidth: true
        visible: content.screen.hasAdminNotes
        text: content.screen.adminNotes
        textFormat: Text.PlainText
        color: Theme.text
        wrapMode: Text.Wrap
    }
    VButton {
        Layout.alignment: Qt.AlignRight
        text: "Tamam"
        implicitHeight: 44
        onClicked: content.screen.requestClose(true)
    }
}
