import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmor

// A labelled field in the field fill, with a leading icon, rounded corners and a primary border
// while focused.
ColumnLayout {
    id: field
    property string label
    property string iconName
    property alias text: input.text
    property alias echoMode: input.echoMode
    property alias maximumLength: input.maximumLength
    property alias horizontalAlignment: input.horizontalAlignment
    property alias inputMethodHints: input.inputMethodHints
    property alias input: input
    spacing: 6

    Text {
        text: field.label
        color: input.activeFocus ? Theme.primary : Theme.mutedText
        font.pixelSize: Theme.smallSize
        Accessible.ignored: true
    }

    Rectangle {
        Layout.fillWidth: true
        implicitHeight: 54
        radius: Theme.fieldRadius
        color: Theme.fieldFill
        border.width: input.activeFocus ? 2 : 1
        border.color: input.activeFocus ? Theme.primary : Theme.fieldFill

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 14
            anchors.rightMargin: 14
            spacing: 10
            Icon {
                name: field.iconName
                visible: field.iconName.length > 0
                color: input.activeFocus ? Theme.primary : Theme.mutedText
            }
            TextField {
                id: input
                Layout.fillWidth: true
                background: null
                color: Theme.text
                font.pixelSize: Theme.bodySize
                passwordCharacter: "•"
                selectByMouse: true
                Material.accent: Theme.primary
                // A field without a label of its own (the deactivation's password) is named by its
                // placeholder.
                Accessible.name: field.label.length > 0 ? field.label : placeholderText
            }
        }
    }
}
