import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmor

// The files of a note card: the count, the first two files and how many more there are. Linked
// rows (the notes home, the archive) are underlined in primary; the trash greys them out.
Rectangle {
    id: box
    property int count: 0
    property var rows: []
    property int more: 0
    property bool linked: true
    signal rowClicked(int index)

    readonly property color rowColor: linked ? Theme.primary : Theme.dimText
    implicitHeight: attachmentColumn.implicitHeight + 20
    radius: 12
    color: Theme.fieldFill
    border.color: Theme.border

    ColumnLayout {
        id: attachmentColumn
        anchors.fill: parent
        anchors.margins: 10
        spacing: 6
        RowLayout {
            spacing: 6
            Icon { name: "attach_file"; size: 16; color: Theme.primary }
            Text { text: box.count + " dosya"; color: Theme.primary; font.pixelSize: 13 }
        }
        Repeater {
            model: box.rows
            // The whole row reacts to a tap: icon, name and size alike.
            Item {
                id: attachmentRow
                required property var modelData
                required property int index
                objectName: "attachmentRow"
                Layout.fillWidth: true
                implicitHeight: rowContent.implicitHeight
                RowLayout {
                    id: rowContent
                    anchors.fill: parent
                    spacing: 8
                    Icon { name: attachmentRow.modelData.icon; size: 16; color: box.rowColor }
                    Text {
                        Layout.fillWidth: true
                        text: attachmentRow.modelData.name
                        textFormat: Text.PlainText
                        color: box.rowColor
                        font.pixelSize: 13
                        font.underline: box.linked
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                    Text { text: attachmentRow.modelData.size; color: Theme.dimText; font.pixelSize: 12 }
                }
                ClickArea {
                    anchors.fill: parent
                    name: attachmentRow.modelData.name
                    accessibleRole: Accessible.Link
                    onActivated: box.rowClicked(attachmentRow.index)
                }
            }
        }
        Text {
            visible: box.more > 0
            text: "+" + box.more + " dosya daha..."
            color: Theme.dimText
            font.pixelSize: 11
            font.italic: true
        }
    }
}
