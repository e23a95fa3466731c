import QtQuick
import QtQuick.Layouts
import Velmor

// A section card of label and value rows: the label in grey at the left, the value in white at
// the right.
SectionCard {
    id: info
    property var rowList: []

    Repeater {
        model: info.rowList
        ColumnLayout {
            required property var modelData
            required property int index
            Layout.fillWidth: true
            spacing: 0
            Divider { visible: index > 0 }
            RowLayout {
                Layout.fillWidth: true
                Layout.topMargin: 12
                Layout.bottomMargin: 12
                spacing: 16
                Text {
                    text: modelData.label
                    color: Theme.mutedText
                    font.pixelSize: Theme.bodySize
                }
                Text {
                    Layout.fillWidth: true
                    text: modelData.value
                    textFormat: Text.PlainText
                    color: Theme.text
                    font.pixelSize: Theme.bodySize
                    horizontalAlignment: Text.AlignRight
                    elide: Text.ElideRight
                }
            }
        }
    }
}
