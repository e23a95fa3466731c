import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmor

// A settings row with a title, a grey subtitle and a switch at the right.
RowLayout {
    id: switchRow
    property string title
    property string subtitle
    property bool checked
    signal toggled(bool value)
    spacing: 14
    implicitHeight: 64

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 2
        Text { text: switchRow.title; color: Theme.text; font.pixelSize: 16 }
        Text {
            Layout.fillWidth: true
            text: switchRow.subtitle
            color: Theme.mutedText
            font.pixelSize: Theme.smallSize
            wrapMode: Text.Wrap
        }
    }
    Switch {
        id: control
        checked: switchRow.checked
        Material.accent: Theme.primary
        Accessible.name: switchRow.title
        onToggled: {
            switchRow.toggled(checked)
            // The owner decides: the switch shows its value again, not the click's.
            checked = Qt.binding(() => switchRow.checked)
        }
    }
}
