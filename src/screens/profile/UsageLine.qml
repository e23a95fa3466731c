import QtQuick
import QtQuick.Layouts
import Velmor

// One usage line of the plan card: an icon, the usage text and, unless unlimited, a thin bar.
ColumnLayout {
    id: usage
    property string iconName
    property string text
    property bool unlimited
    property int percent
    property color barColor
    spacing: 6

    RowLayout {
        spacing: 8
        Icon { name: usage.iconName; size: 18; color: Theme.text }
        Text { text: usage.text; color: Theme.text; font.pixelSize: 14 }
    }
    Rectangle {
        visible: !usage.unlimited
        Layout.fillWidth: true
        implicitHeight: 6
        radius: 3
        color: Qt.rgba(1, 1, 1, 0.2)
        Rectangle {
            width: parent.width * usage.percent / 100
            height: parent.height
            radius: 3
            color: usage.barColor
        }
    }
}
