import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmor

ColumnLayout {
    id: content
    required property ConfirmDialog screen
    spacing: 18

    Text {
        Layout.fillWidth: true
        text: content.screen.title
        color: content.screen.titleColor
        font.pixelSize: 20
        font.bold: true
        wrapMode: Text.Wrap
    }
    Text {
        Layout.fillWidth: true
        text: content.screen.text
        color: content.screen.textColor
        font.pixelSize: Theme.bodySize
        wrapMode: Text.Wrap
    }
    RowLayout {
        Layout.alignment: Qt.AlignRight
        spacing: 8
        VTextButton {
            visible: content.screen.cancelText.length > 0
            text: content.screen.cancelText
            textColor: Theme.mutedText
            onClicked: content.screen.requestClose(false)
        }
        VButton {
            visible: content.screen.confirmFilled
            text: content.screen.confirmText
            fillColor: content.screen.confirmColor
            implicitHeight: 44
            onClicked: content.screen.requestClose(true)
        }
        VTextButton {
            visible: !content.screen.confirmFilled
            text: content.screen.confirmText
            textColor: content.screen.confirmColor
            onClicked: content.screen.requestClose(true)
        }
    }
}
