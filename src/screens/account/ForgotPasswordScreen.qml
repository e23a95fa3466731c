import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmor

Page {
    id: root
    required property ForgotPasswordScreen screen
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

                    Icon {
                        Layout.alignment: Qt.AlignHCenter
                        name: "lock_reset"
                        size: 80
                        color: Theme.primary
                    }
                    Text {
                        Layout.alignment: Qt.AlignHCenter
                        text: "Şifrenizi mi unuttunuz?"
                        color: Theme.text
                        font.pixelSize: Theme.titleSize
                        font.weight: Font.Bold
                    }
                    Text {
                        Layout.fillWidth: true
                        text: "E-posta adresinizi girin, size şifre sıfırlama bağlantısı gönderelim."
                        color: Theme.mutedText
                        font.pixelSize: Theme.bodySize
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                    }
                    VTextField {
                        id: firstField
                        Layout.fillWidth: true
                        label: "E-posta"
                        iconName: "mail"
                        text: root.screen.email
                        input.onTextEdited: root.screen.email = input.text
                    }
                    VButton {
                        Layout.fillWidth: true
                        text: "Şifre Sıfırla"
                        busy: root.screen.isLoading
                        onClicked: root.screen._resetPassword()
                    }
                }
            }
        }
    }
}
