import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmor

ColumnLayout {
    id: content
    required property ConfirmDialog screen
    spacing: 18

    RowLayout {
        Layout.fillWidth: true
        spacing: 8
        Icon {
            visible: content.screen.titleIcon.length > 0
            name: content.screen.titleIcon
            color: content.screen.titleIconColor
        }
        Text {
            Layout.fillWidth: true
            text: content.screen.title
            color: content.screen.titleColor
            font.pixelSize: 20
            font.bold: true
            wrapMode: Text.Wrap
        }
    }
    // The text may carry a service's words: shown as written, never as markup, and a long one is
    // cut rather than pushing the buttons off the window.
    Text {
        Layout.fillWidth: true
        text: content.screen.text
        textFormat: Text.PlainText
        color: content.screen.textColor
        font.pixelSize: Theme.bodySize
        wrapMode: Text.WrapAtWordBoundaryOrAnywhere
        maximumLineCount: 30
        elide: Text.ElideRight
    }
    RowLayout {
        Layout.alignment: Qt.AlignRight
        spacing: 8
        VTextButton {
            visible: content.screen.cancelText.length > 0
            text: content.screen.cancelText
            textColor: Theme.mutedText
            onClicked: content.screen.choose(ConfirmDialog.Cancel)
        }
        VTextButton {
            visible: content.screen.otherText.length > 0
            text: content.screen.otherText
            textColor: Theme.text
            onClicked: content.screen.choose(ConfirmDialog.Other)
        }
        VButton {
            visible: content.screen.confirmFilled
            text: content.screen.confirmText
            fillColor: content.screen.confirmColor
            implicitHeight: 44
            onClicked: content.screen.choose(ConfirmDialog.Confirm)
        }
        VTextButton {
            visible: !content.screen.confirmFilled
            text: content.screen.confirmText
            textColor: content.screen.confirmColor
            onClicked: content.screen.choose(ConfirmDialog.Confirm)
        }
    }
}
