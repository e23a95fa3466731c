import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmor

// "Label: value", the value selectable and, when it must be typed elsewhere, with a copy button.
RowLayout {
    id: field
    property string label
    property string value
    property bool copyable: false
    signal copy()
    spacing: 4

    Text {
        text: field.label + ":"
        color: Theme.mutedText
        Accessible.ignored: true
    }
    TextEdit {
        id: valueText
        Layout.fillWidth: true
        text: field.value
        textFormat: TextEdit.PlainText
        readOnly: true
        selectByMouse: true
        selectByKeyboard: true
        color: Theme.text
        selectionColor: Theme.primary
        wrapMode: TextEdit.WrapAnywhere
        Accessible.name: field.label
    }
    ToolButton {
        visible: field.copyable
        // Named for screen readers; the icon alone is drawn.
        text: field.label + " kopyala"
        ToolTip.text: "Kopyala"
        ToolTip.visible: hovered || visualFocus
        ToolTip.delay: 500
        implicitWidth: 36
        implicitHeight: 36
        contentItem: Icon { name: "content_copy"; size: 18; color: Theme.primary }
        onClicked: field.copy()
    }
}
