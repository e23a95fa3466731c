import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmor

// The formatting controls above a note body, and the switch to its source. The buttons take no
// focus, so that the selection they act on stays where it is.
RowLayout {
    id: bar
    required property NoteBodyEditor editor
    required property TextArea textArea
    signal linkRequested()
    spacing: 8

    component FormatButton: ToolButton {
        id: button
        property string iconName
        property string label
        property string tip
        property string keys
        property bool active: false
        focusPolicy: Qt.NoFocus
        implicitWidth: 36
        implicitHeight: 36
        padding: 0
        Accessible.name: tip
        Accessible.checkable: true
        Accessible.checked: active
        ToolTip.text: keys.length > 0 ? tip + " (" + keys + ")" : tip
        ToolTip.visible: hovered
        ToolTip.delay: 500
        background: Rectangle {
            radius: 6
            color: button.active ? Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.3)
                                 : button.hovered ? Qt.rgba(1, 1, 1, 0.08) : "transparent"
        }
        contentItem: Item {
            Icon {
                anchors.centerIn: parent
                visible: button.iconName.length > 0
                name: button.iconName
                size: 20
                color: button.enabled ? (button.active ? Theme.text : Theme.mutedText) : Theme.border
            }
            Text {
                anchors.centerIn: parent
                visible: button.label.length > 0
                text: button.label
                font.pixelSize: 14
                font.weight: Font.Bold
                color: button.enabled ? (button.active ? Theme.text : Theme.mutedText) : Theme.border
            }
        }
    }
    component Separator: Rectangle { implicitWidth: 1; implicitHeight: 22; color: Theme.border }

    Flow {
        Layout.fillWidth: true
        spacing: 2
        enabled: !bar.editor.sourceMode
        opacity: enabled ? 1 : 0.5

        FormatButton { iconName: "format_bold"; tip: "Kalın"; keys: "Ctrl+B"; active: bar.editor.bold; onClicked: bar.editor.toggleBold() }
        FormatButton { iconName: "format_italic"; tip: "İtalik"; keys: "Ctrl+I"; active: bar.editor.italic; onClicked: bar.editor.toggleItalic() }
        FormatButton { iconName: "format_underlined"; tip: "Altı çizili"; keys: "Ctrl+U"; active: bar.editor.underline; onClicked: bar.editor.toggleUnderline() }
        FormatButton { iconName: "strikethrough_s"; tip: "Üstü çizili"; active: bar.editor.strike; onClicked: bar.editor.toggleStrike() }
        FormatButton { iconName: "code"; tip: "Kod"; active: bar.editor.code; onClicked: bar.editor.toggleCode() }
        FormatButton { iconName: "link"; tip: "Bağlantı"; keys: "Ctrl+K"; active: bar.editor.link.length > 0; onClicked: bar.linkRequested() }
        FormatButton { label: "H1"; tip: "Başlık 1"; active: bar.editor.headingLevel === 1; onClicked: bar.editor.toggleHeading(1) }
        FormatButton { label: "H2"; tip: "Başlık 2"; active: bar.editor.headingLevel === 2; onClicked: bar.editor.toggleHeading(2) }
        FormatButton { label: "H3"; tip: "Başlık 3"; active: bar.editor.headingLevel === 3; onClicked: bar.editor.toggleHeading(3) }
        FormatButton { iconName: "format_list_bulleted"; tip: "Madde işaretli liste"; active: bar.editor.bulletList; onClicked: bar.editor.toggleBulletList() }
        FormatButton { iconName: "format_list_numbered"; tip: "Numaralı liste"; active: bar.editor.numberedList; onClicked: bar.editor.toggleNumberedList() }
        FormatButton { iconName: "format_quote"; tip: "Alıntı"; active: bar.editor.quote; onClicked: bar.editor.toggleQuote() }
        FormatButton { iconName: "terminal"; tip: "Kod bloğu"; active: bar.editor.codeBlock; onClicked: bar.editor.toggleCodeBlock() }
        FormatButton { iconName: "undo"; tip: "Geri al"; keys: "Ctrl+Z"; enabled: bar.textArea.canUndo; onClicked: bar.textArea.undo() }
        FormatButton { iconName: "redo"; tip: "Yinele"; keys: "Ctrl+Shift+Z"; enabled: bar.textArea.canRedo; onClicked: bar.textArea.redo() }
    }
    Switch {
        id: sourceSwitch
        objectName: "sourceSwitch"
        Layout.alignment: Qt.AlignTop
        text: "Kaynak"
        checked: bar.editor.sourceMode
        focusPolicy: Qt.NoFocus
        Accessible.name: "Kaynak"
        Material.accent: Theme.primary
        ToolTip.text: "Kaynaktan dönüldüğünde not, biçimli görünümün gösterdiği haliyle kaydedilir"
        ToolTip.visible: hovered && checked
        ToolTip.delay: 500
        onToggled: bar.editor.sourceMode = checked
    }
}
