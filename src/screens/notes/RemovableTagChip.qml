import QtQuick
import Velmor

// A chosen tag: its text in primary on a primary tint, with a small close icon that removes it.
Rectangle {
    id: tagChip
    required property string tag
    property real borderOpacity: 0.5
    signal removeClicked()

    implicitWidth: tagRow.implicitWidth + 20
    implicitHeight: tagRow.implicitHeight + 10
    radius: height / 2
    color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.2)
    border.color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, tagChip.borderOpacity)
    Row {
        id: tagRow
        anchors.centerIn: parent
        spacing: 4
        Text { text: tagChip.tag; textFormat: Text.PlainText; color: Theme.primary; font.pixelSize: 12 }
        Icon {
            name: "close"
            size: 14
            color: Theme.primary
            ClickArea {
                anchors.fill: parent
                anchors.margins: -4
                name: "Etiketi Kaldır " + tagChip.tag
                onActivated: tagChip.removeClicked()
            }
        }
    }
}
