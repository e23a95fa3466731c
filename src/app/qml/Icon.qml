import QtQuick

// A Material Design icon by its ligature name ("person", "lock", "mail").
Text {
    property string name
    property int size: 22
    text: name
    font.family: Theme.iconFont
    font.pixelSize: size
    color: "white"
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    Accessible.ignored: true
}
