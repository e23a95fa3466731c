import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmor

ColumnLayout {
    id: content
    required property FiltersDialog screen
    spacing: 14

    component ChipRow: Flow {
        id: flow
        property var chips: []
        signal chosen(int index)
        Layout.fillWidth: true
        spacing: 8
        Repeater {
            model: flow.chips
            Chip {
                required property var modelData
                required property int index
                text: modelData.label
                interactive: true
                fontSize: 13
                textColor: modelData.selected ? Theme.text : Theme.mutedText
                fillColor: modelData.color
                borderColor: modelData.selected ? modelData.color : Theme.fieldFill
                onClicked: flow.chosen(index - 1)
            }
        }
    }

    Text { text: "Filtreler"; color: Theme.text; font.pixelSize: 20; font.bold: true }
    Text { text: "Kategoriler"; color: Theme.text; font.bold: true; font.pixelSize: Theme.bodySize }
    ChipRow { chips: content.screen.categoryChips; onChosen: index => content.screen.chooseCategory(index) }
    Text { text: "Popüler Etiketler"; color: Theme.text; font.bold: true; font.pixelSize: Theme.bodySize }
    ChipRow { chips: content.screen.tagChips; onChosen: index => content.screen.chooseTag(index) }
    RowLayout {
        Layout.alignment: Qt.AlignRight
        VTextButton { text: "Temizle"; textColor: Theme.mutedText; onClicked: content.screen.clear() }
        VButton { text: "Uygula"; implicitHeight: 44; onClicked: content.screen.apply() }
    }
}
