import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmor

ColumnLayout {
    id: content
    required property DeactivateAccountDialog screen
    spacing: 12

    Text {
        text: "Hesabı Deaktif Et"
        color: Theme.warning
        font.pixelSize: 20
        font.bold: true
    }
    Text {
        Layout.fillWidth: true
        text: "Hesabınız geçici olarak deaktif edilecektir. Verileriniz korunacak ve istediğiniz zaman tekrar aktif hale getirebilirsiniz."
        color: Theme.text
        font.pixelSize: Theme.bodySize
        wrapMode: Text.Wrap
    }
    Text {
        text: "Güvenlik için şifrenizi girin:"
        color: Theme.mutedText
        font.pixelSize: Theme.smallSize
    }
    VTextField {
        Layout.fillWidth: true
        // The dialog opens with the cursor here.
        input.focus: true
        iconName: "lock"
        echoMode: TextInput.Password
        input.placeholderText: "Mevcut şifreniz"
        text: content.screen.password
        input.onTextEdited: content.screen.password = input.text
    }
    Text {
        text: "Deaktifleştirme sebebiniz (isteğe bağlı):"
        color: Theme.mutedText
        font.pixelSize: Theme.smallSize
    }
    Rectangle {
        Layout.fillWidth: true
        implicitHeight: 96
        radius: Theme.fieldRadius
        color: Theme.fieldFill
        border.width: reason.activeFocus ? 2 : 1
        border.color: reason.activeFocus ? Theme.primary : Theme.fieldFill
        TextArea {
            id: reason
            anchors.fill: parent
            anchors.margins: 4
            background: null
            color: Theme.text
            wrapMode: TextEdit.Wrap
            font.pixelSize: Theme.bodySize
            placeholderText: "Örn: Geçici olarak ara veriyorum..."
            Material.accent: Theme.primary
            Accessible.name: "Deaktifleştirme sebebiniz"
            text: content.screen.reason
            onTextChanged: {
                if (text !== content.screen.reason) {
                    const at = cursorPosition
                    content.screen.reason = text
                    // Past the limit the screen keeps the cut text: show that one.
                    if (text !== content.screen.reason) {
                        text = content.screen.reason
                        cursorPosition = Math.min(at, text.length)
                    }
                }
            }
        }
    }
    Text {
        Layout.alignment: Qt.AlignRight
        text: content.screen.reason.length + "/" + content.screen.maxReasonLength
        color: Theme.dimText
        font.pixelSize: 12
    }
    RowLayout {
        Layout.alignment: Qt.AlignRight
        spacing: 8
        VTextButton {
            text: "İptal"
            textColor: Theme.mutedText
            onClicked: content.screen.requestClose()
        }
        VButton {
            text: "Deaktif Et"
            fillColor: Theme.warning
            implicitHeight: 44
            onClicked: content.screen._confirm()
        }
    }
}
