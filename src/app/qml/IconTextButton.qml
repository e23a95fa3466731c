import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmor

// A small filled button with an icon before its text, shown exactly as written.
Button {
    id: button
    property string iconName
    property color fillColor: Theme.primary
    Accessible.name: text
    font.capitalization: Font.MixedCase
    // Drawn without shader effects, so that it shows with every scene graph backend.
    background: Rectangle {
        implicitHeight: 36
        radius: 8
        color: button.down ? Qt.darker(button.fillColor, 1.25) : button.fillColor
        border.width: button.visualFocus ? 2 : 0
        border.color: Theme.text
    }
    contentItem: RowLayout {
        spacing: 6
        Icon { name: button.iconName; size: 18; color: Theme.text }
        Text { text: button.text; color: Theme.text; font.pixelSize: 14 }
    }
}
