import QtQuick
import QtQuick.Layouts
import Velmor

// A rounded card with an optional bold title and its rows, a thin divider before every row but
// the first.
Card {
    id: section
    property string title
    default property alias rows: rowColumn.data
    padding: 20
    depth: 2

    ColumnLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 8
        Text {
            visible: section.title.length > 0
            text: section.title
            color: Theme.text
            font.pixelSize: 18
            font.bold: true
        }
        ColumnLayout {
            id: rowColumn
            Layout.fillWidth: true
            spacing: 0
        }
    }
}
