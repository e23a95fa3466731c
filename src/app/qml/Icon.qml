import QtQuick
import Velmor

// A Material Design icon by its ligature name ("person", "lock", "mail").
Text {
    property string name
    property int size: 22
    text: name
    font.family: Theme.iconFont
    font.pixelSize: size
    color: Theme.text
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    Accessible.ignored: true
}
