import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmor

Page {
    id: root
    required property EmailVerificationScreen screen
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
                        name: "mail"
                        size: 80
                        color: Theme.primary
                    }
                    Text {
                        Layout.fillWidth: true
                        text: "Email Adresinizi Doğrulayın"
                        color: Theme.text
                        font.pixelSize: Theme.titleSize
                        font.weight: Font.Bold
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                    }
                    Text {
                        Layout.fillWidth: true
                        text: root.screen.email + " adresine gönderilen 6 haneli doğrulama kodunu girin."
                        textFormat: Text.PlainText
                        color: Theme.mutedText
                        font.pixelSize: Theme.bodySize
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                    }
                    VTextField {
                        id: firstField
                        Layout.fillWidth: true
                        label: "6 Haneli Doğrulama Kodu"
                        iconName: "verified_user"
                        horizontalAlignment: TextInput.AlignHCenter
                        inputMethodHints: Qt.ImhDigitsOnly
                        maximumLength: 6
                        text: root.screen.code
                        input.onTextEdited: root.screen.code = input.text
                    }
                    VButton {
                        Layout.fillWidth: true
                        text: "Doğrula"
                        busy: root.screen.isLoading
                        onClicked: root.screen._verifyEmail()
                    }
                    VTextButton {
                        Layout.fillWidth: true
                        text: "Kodu Tekrar Gönder"
                        enabled: !root.screen.isLoading
                        onClicked: root.screen._resendCode()
                    }
                }
            }
        }
    }
}
