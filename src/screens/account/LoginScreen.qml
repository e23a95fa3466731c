import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmor

// A focus scope, so that the stack giving the screen its focus leaves it in the first field.
FocusScope {
    id: root
    required property LoginScreen screen
    // The screen opens with the cursor in its first field.
    StackView.onActivated: firstField.input.forceActiveFocus()

    // Diagonal gradient from primary (top left) to gradient end (bottom right): a horizontal
    // gradient turned by 45 degrees, large enough to cover the screen.
    Item {
        anchors.fill: parent
        clip: true
        Rectangle {
            readonly property real diagonal: Math.sqrt(root.width * root.width + root.height * root.height)
            anchors.centerIn: parent
            width: diagonal
            height: diagonal
            rotation: 45
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: Theme.primary }
                GradientStop { position: 1; color: Theme.gradientEnd }
            }
        }
    }

    Flickable {
        id: scroll
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, card.implicitHeight + 80)
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        Item {
            width: scroll.width
            height: scroll.contentHeight

            Card {
                id: card
                anchors.centerIn: parent
                objectName: "content"
                width: Math.min(PlatformHelper.maxWidth, parent.width - 80)
                padding: PlatformHelper.defaultPadding
                depth: 8

                ColumnLayout {
                    anchors.left: parent.left
                    anchors.right: parent.right
                    spacing: 16

                    Logo {
                        Layout.alignment: Qt.AlignHCenter
                        Layout.preferredWidth: 100
                        Layout.preferredHeight: 100
                        radius: 20
                    }
                    Text {
                        Layout.alignment: Qt.AlignHCenter
                        text: "Velmor"
                        color: Theme.text
                        font.pixelSize: Theme.titleSize + 6
                        font.weight: Font.Bold
                    }
                    Text {
                        Layout.alignment: Qt.AlignHCenter
                        Layout.bottomMargin: 12
                        text: "Notlarınıza her yerden erişin"
                        color: Theme.mutedText
                        font.pixelSize: Theme.bodySize
                    }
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
                        label: "Şifre"
                        iconName: "lock"
                        echoMode: TextInput.Password
                        text: root.screen.password
                        input.onTextEdited: root.screen.password = input.text
                    }
                    VButton {
                        Layout.fillWidth: true
                        Layout.topMargin: 8
                        text: "Giriş Yap"
                        busy: root.screen.isLoading
                        onClicked: root.screen._login()
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        VTextButton {
                            text: "Kayıt Ol"
                            textColor: Theme.primary
                            enabled: !root.screen.isLoading
                            onClicked: root.screen._openRegister()
                        }
                        Item { Layout.fillWidth: true }
                        VTextButton {
                            text: "Şifremi Unuttum"
                            textColor: Theme.mutedText
                            enabled: !root.screen.isLoading
                            onClicked: root.screen._openForgotPassword()
                        }
                    }
                }
            }
        }
    }
}
