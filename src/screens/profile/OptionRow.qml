import QtQuick
import QtQuick.Layouts
import Velmor

// A row of a card that leads somewhere: an optional leading icon, a title, a grey subtitle or a
// value at the right, and a forward arrow.
Item {
    id: option
    property string iconName
    property string title
    property string subtitle
    property string value
    property bool destructive: false
    signal clicked()
    implicitHeight: 64

    RowLayout {
        anchors.fill: parent
        spacing: 14
        Icon {
            visible: option.iconName.length > 0
            name: option.iconName
            color: option.destructive ? Theme.error : Theme.primary
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Text {
                // Lets the title column take the free width, so the value and the arrow sit at the right end.
                Layout.fillWidth: true
                text: option.title
                color: option.destructive ? Theme.error : Theme.text
                font.pixelSize: 16
            }
            Text {
                visible: option.subtitle.length > 0
                Layout.fillWidth: true
                text: option.subtitle
                color: Theme.mutedText
                font.pixelSize: Theme.smallSize
                wrapMode: Text.Wrap
            }
        }
        Text {
            visible: option.value.length > 0
            text: option.value
            color: Theme.mutedText
            font.pixelSize: 14
        }
        Icon { name: "chevron_right"; color: Theme.dimText }
    }
    ClickArea {
        anchors.fill: parent
        name: option.title
        onActivated: option.clicked()
    }
}
