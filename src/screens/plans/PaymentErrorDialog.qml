import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmor

ColumnLayout {
    id: content
    required property PaymentErrorDialog screen
    spacing: 18

    RowLayout {
        spacing: 8
        Icon {
            name: "error"
            color: Theme.error
        }
        Text {
            text: "Hata"
            color: Theme.text
            font.pixelSize: 20
            font.bold: true
        }
    }
    Text {
        Layout.fillWidth: true
        text: content.screen.text
        textFormat: Text.PlainText
        color: Theme.text
        font.pixelSize: Theme.bodySize
        wrapMode: Text.WrapAtWordBoundaryOrAnywhere
        maximumLineCount: 30
        elide: Text.ElideRight
    }
    VButton {
        Layout.alignment: Qt.AlignRight
        text: "Tamam"
        fillColor: Theme.error
        implicitHeight: 44
        onClicked: content.screen.requestClose()
    }
}
