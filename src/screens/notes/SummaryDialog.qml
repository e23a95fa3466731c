import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmor

// The service's summary of the body; "Kullan" puts it in place of the body.
ColumnLayout {
    id: content
    required property SummaryDialog screen
    spacing: 16

    Text { text: "AI Özet"; color: Theme.text; font.pixelSize: 20; font.bold: true }
    ScrollView {
        Layout.fillWidth: true
        Layout.preferredHeight: Math.min(summaryText.implicitHeight, 320)
        clip: true
        Text {
            id: summaryText
            width: content.width
            text: content.screen.shownText
            textFormat: Text.PlainText
            color: Theme.text
            font.pixelSize: 15
            wrapMode: Text.Wrap
        }
    }
    RowLayout {
        Layout.alignment: Qt.AlignRight
        VTextButton { text: "Kapat"; onClicked: content.screen.requestClose() }
        VTextButton { text: "Kullan"; textColor: Theme.success; onClicked: content.screen.use() }
    }
}
