import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmor

// One file of a note in the editor: its icon, name and size, with "İndir" in the view or a
// remove control in the edit form.
RowLayout {
    id: row
    required property var file
    property bool editing: false
    signal downloadClicked()
    signal removeClicked()
    spacing: 12

    Icon {
        name: row.file.icon
        size: row.editing ? 20 : 24
        color: Theme.primary
    }
    ColumnLayout {
        Layout.fillWidth: true
        spacing: 2
        Text {
            Layout.fillWidth: true
            text: row.file.name
            textFormat: Text.PlainText
            color: "white"
            font.pixelSize: 14
            font.weight: Font.Medium
            elide: Text.ElideMiddle
        }
        Text { text: row.file.size; color: Theme.mutedText; font.pixelSize: 12 }
    }
    Button {
        id: download
        visible: !row.editing
        text: "İndir"
        Accessible.name: text
        font.capitalization: Font.MixedCase
        onClicked: row.downloadClicked()
        background: Rectangle {
            implicitHeight: 36
            radius: 8
            color: download.down ? Qt.darker(Theme.primary, 1.25) : Theme.primary
        }
        contentItem: RowLayout {
            spacing: 6
            Icon { name: "download"; size: 18; color: "white" }
            Text { text: download.text; color: "white"; font.pixelSize: 14 }
        }
    }
    ToolButton {
        visible: row.editing
        Accessible.name: "Dosyayı Sil"
        ToolTip.text: "Dosyayı Sil"
        ToolTip.visible: hovered
        ToolTip.delay: 500
        contentItem: Icon { name: "delete"; size: 22; color: Theme.error }
        onClicked: row.removeClicked()
    }
}
