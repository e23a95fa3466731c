import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmor

// The service's tag suggestions: a chip adds that tag, "Tümünü Ekle" adds them all.
ColumnLayout {
    id: content
    required property TagSuggestionsDialog screen
    spacing: 16

    Text { text: "AI Etiket Önerileri"; color: Theme.text; font.pixelSize: 20; font.bold: true }
    Text {
        Layout.fillWidth: true
        text: "Önerilen etiketlere tıklayarak ekleyebilirsiniz:"
        color: Theme.mutedText
        font.pixelSize: 14
        wrapMode: Text.Wrap
    }
    Flow {
        Layout.fillWidth: true
        spacing: 8
        Repeater {
            model: content.screen.tags
            Chip {
                required property string modelData
                required property int index
                text: modelData
                interactive: true
                fontSize: 13
                textColor: Theme.success
                fillColor: Qt.rgba(Theme.success.r, Theme.success.g, Theme.success.b, 0.2)
                borderColor: Theme.success
                onClicked: content.screen.chooseTag(index)
            }
        }
    }
    RowLayout {
        Layout.alignment: Qt.AlignRight
        VTextButton { text: "Kapat"; onClicked: content.screen.requestClose() }
        VTextButton { text: "Tümünü Ekle"; textColor: Theme.success; onClicked: content.screen.addAll() }
    }
}
