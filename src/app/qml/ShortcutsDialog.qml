import QtQuick
import QtQuick.Controls.Material
import QtQuick.Templates as T
import QtQuick.Layouts
import Velmor

// Every keyboard shortcut of the program, by where it works (F1 or Ctrl+/).
Popup {
    id: dialog
    parent: T.Overlay.overlay
    anchors.centerIn: parent
    modal: true
    focus: true
    padding: 24
    width: Math.min(560, (parent ? parent.width : 560) - 48)
    height: Math.min(implicitHeight, (parent ? parent.height : 600) - 48)
    background: Rectangle { radius: Theme.cardRadius; color: Theme.surface }
    T.Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, Theme.dialogDim) }

    readonly property var groups: [
        { title: "Her yerde", keys: [
            ["F1, Ctrl+/", "Kısayol listesi"],
            ["Esc, Alt+Sol", "Geri dön"],
            ["F5, Ctrl+R", "Yenile (notlar, arşiv, çöp kutusu, bildirimler)"],
            ["Ctrl+F", "Ara (notlar, arşiv, çöp kutusu)"],
            ["Ctrl+N", "Yeni not"] ] },
        { title: "Not", keys: [
            ["Ctrl+S", "Kaydet"],
            ["Ctrl+P", "Yazdır"],
            ["Ctrl+F", "Notta bul"],
            ["Enter, F3", "Sonraki eşleşme"],
            ["Shift+Enter, Shift+F3", "Önceki eşleşme"],
            ["Ctrl+H", "Bul ve değiştir (düzenlerken)"],
            ["Esc", "Bul çubuğunu kapat"] ] },
        { title: "Düzenleyici", keys: [
            ["Ctrl+B", "Kalın"],
            ["Ctrl+I", "İtalik"],
            ["Ctrl+U", "Altı çizili"],
            ["Ctrl+K", "Bağlantı"],
            ["Ctrl+Z", "Geri al"],
            ["Ctrl+Shift+Z", "Yinele"],
            ["Ctrl+V", "Yapıştır"],
            ["Ctrl+Shift+V", "Biçimsiz yapıştır"],
            ["Ctrl+tıklama", "Bağlantıyı tarayıcıda aç"] ] }
    ]

    contentItem: ColumnLayout {
        spacing: 12
        RowLayout {
            Layout.fillWidth: true
            Text {
                Layout.fillWidth: true
                text: "Klavye kısayolları"
                color: Theme.text
                font.pixelSize: 20
                font.weight: Font.Bold
            }
            VTextButton { text: "Kapat"; onClicked: dialog.close() }
        }
        ScrollView {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredHeight: list.implicitHeight
            contentWidth: availableWidth
            ColumnLayout {
                id: list
                width: parent.width
                spacing: 6
                Repeater {
                    model: dialog.groups
                    ColumnLayout {
                        required property var modelData
                        Layout.fillWidth: true
                        spacing: 4
                        Text {
                            Layout.topMargin: 8
                            text: modelData.title
                            color: Theme.primary
                            font.pixelSize: 15
                            font.weight: Font.Bold
                        }
                        Repeater {
                            model: modelData.keys
                            RowLayout {
                                required property var modelData
                                Layout.fillWidth: true
                                spacing: 16
                                Text {
                                    Layout.preferredWidth: 180
                                    text: modelData[0]
                                    color: Theme.text
                                    font.family: "monospace"
                                    font.pixelSize: 14
                                }
                                Text {
                                    Layout.fillWidth: true
                                    text: modelData[1]
                                    color: Theme.mutedText
                                    font.pixelSize: 14
                                    wrapMode: Text.Wrap
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
