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
            color: Theme.text
            font.pixelSize: 14
            font.weight: Font.Medium
            elide: Text.ElideMiddle
        }
        Text { text: row.file.size; color: Theme.mutedText; font.pixelSize: 12 }
    }
    IconTextButton {
        visible: !row.editing
        text: "İndir"
        iconName: "download"
        onClicked: row.downloadClicked()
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
