import QtQuick
import QtQuick.Controls.Material
import Velmor

// A flat text button whose text is shown exactly as written.
Button {
    property color textColor: Theme.primary
    flat: true
    font.capitalization: Font.MixedCase
    font.pixelSize: Theme.bodySize
    Material.foreground: textColor
    Accessible.name: text
}
