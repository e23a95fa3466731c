import QtQuick
import Velmor

// A small rounded label, optionally with a leading icon; tappable when `interactive`.
Rectangle {
    id: chip
    property string text
    property string iconName
    property color textColor: Theme.primary
    property color fillColor: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.2)
    property color borderColor: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.3)
    property bool interactive: false
    property int fontSize: 12
    signal clicked()

    implicitWidth: row.implicitWidth + 20
    implicitHeight: row.implicitHeight + 10
    radius: height / 2
    color: fillColor
    border.color: borderColor
    border.width: 1

    Accessible.role: Accessible.StaticText
    Accessible.name: text
    Accessible.ignored: interactive

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 4
        Icon {
            visible: chip.iconName.length > 0
            name: chip.iconName
            size: chip.fontSize + 2
            color: chip.textColor
        }
        Text {
            text: chip.text
            color: chip.textColor
            font.pixelSize: chip.fontSize
            textFormat: Text.PlainText
        }
    }

    ClickArea {
        anchors.fill: parent
        enabled: chip.interactive
        visible: chip.interactive
        name: chip.text
        ringRadius: chip.radius
        onActivated: chip.clicked()
    }
}
