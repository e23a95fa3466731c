import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import QtQuick.Shapes
import Velmor

Item {
    id: root
    required property LoginScreen screen

    // Diagonal gradient from primary (top left) to gradient end (bottom right).
    Shape {
        anchors.fill: parent
        ShapePath {
            strokeWidth: -1
            fillGradient: LinearGradient {
                x1: 0; y1: 0
                x2: root.width; y2: root.height
                GradientStop { position: 0; color: Theme.primary }
                GradientStop { position: 1; color: Theme.gradientEnd }
            }
            startX: 0; startY: 0
            PathLine { x: root.width; y: 0 }
            PathLine { x: root.width; y: root.height }
            PathLine { x: 0; y: root.height }
            PathLine { x: 0; y: 0 }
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
                        color: "white"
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
                            onClicked: root.screen._openRegister()
                        }
                        Item { Layout.fillWidth: true }
                        VTextButton {
                            text: "Şifremi Unuttum"
                            textColor: Theme.mutedText
                            onClicked: root.screen._openForgotPassword()
                        }
                    }
                }
            }
        }
    }
}
