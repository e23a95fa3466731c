import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmor

Page {
    id: root
    required property RegisterScreen screen
    // The screen opens with the cursor in its first field.
    StackView.onActivated: firstField.input.forceActiveFocus()
    background: Rectangle { color: Theme.screenBackground }

    header: TitleBar {
        title: root.screen.heading
        onBack: root.screen._close()
    }

    Flickable {
        id: scroll
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, card.implicitHeight + 48)
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        Item {
            width: scroll.width
            height: scroll.contentHeight

            Card {
                id: card
                anchors.centerIn: parent
                objectName: "content"
                // A form of a few fields reads at the login's width.
                width: Math.min(PlatformHelper.maxWidth, parent.width - 48)
                padding: 32
                depth: 4

                ColumnLayout {
                    anchors.left: parent.left
                    anchors.right: parent.right
                    spacing: 16

                    VTextField {
                        id: firstField
                        Layout.fillWidth: true
                        label: "Kullanıcı Adı"
                        iconName: "person"
                        text: root.screen.username
                        input.onTextEdited: root.screen.username = input.text
                    }
                    VTextField {
                        Layout.fillWidth: true
                        label: "E-posta"
                        iconName: "mail"
                        text: root.screen.email
                        input.onTextEdited: root.screen.email = input.text
                    }
                    VTextField {
                        Layout.fillWidth: true
                        label: "Şifre"
                        iconName: "lock"
                        echoMode: TextInput.Password
                        text: root.screen.password
                        input.onTextEdited: root.screen.password = input.text
                    }
                    VTextField {
                        Layout.fillWidth: true
                        label: "Şifre Tekrar"
                        iconName: "lock_outline"
                        echoMode: TextInput.Password
                        text: root.screen.passwordAgain
                        input.onTextEdited: root.screen.passwordAgain = input.text
                    }
                    VButton {
                        Layout.fillWidth: true
                        text: "Kayıt Ol"
                        busy: root.screen.isLoading
                        onClicked: root.screen._register()
                    }
                }
            }
        }
    }
}
