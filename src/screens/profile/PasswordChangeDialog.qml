import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmor

ColumnLayout {
    id: content
    required property PasswordChangeDialog screen
    spacing: 14

    Text {
        text: "Şifre Değiştir"
        color: Theme.text
        font.pixelSize: 20
        font.bold: true
    }
    VTextField {
        Layout.fillWidth: true
        // The dialog opens with the cursor here.
        input.focus: true
        label: "Mevcut Şifre"
        iconName: "lock"
        echoMode: TextInput.Password
    }
    VTextField {
        Layout.fillWidth: true
        label: "Yeni Şifre"
        iconName: "lock"
        echoMode: TextInput.Password
    }
    VTextField {
        Layout.fillWidth: true
        label: "Yeni Şifre (Tekrar)"
        iconName: "lock"
        echoMode: TextInput.Password
    }
    RowLayout {
        Layout.alignment: Qt.AlignRight
        spacing: 8
        VTextButton {
            text: "İptal"
            textColor: Theme.mutedText
            onClicked: content.screen.requestClose(false)
        }
        VButton {
            text: "Değiştir"
            implicitHeight: 44
            onClicked: content.screen.requestClose(true)
        }
    }
}
