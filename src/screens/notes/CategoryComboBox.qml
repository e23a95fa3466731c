import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmor

// A drop-down of categories, each a dot in its colour and its name; entry 0 stands for no
// category. `chosen` gives -1 for none, otherwise the position in `options`.
ComboBox {
    id: categoryBox
    property var options: []
    property int selectedIndex: -1
    property string noneText
    property int dotSize: 12
    signal chosen(int index)

    Accessible.name: "Kategori"
    model: [{ name: categoryBox.noneText, color: Theme.mutedText, none: true }].concat(categoryBox.options)
    currentIndex: categoryBox.selectedIndex + 1
    onActivated: index => categoryBox.chosen(index - 1)

    component Entry: RowLayout {
        id: entry
        property var value
        spacing: 10
        Rectangle {
            visible: !entry.value.none
            implicitWidth: categoryBox.dotSize
            implicitHeight: categoryBox.dotSize
            radius: categoryBox.dotSize / 2
            color: entry.value.color
        }
        Text {
            Layout.fillWidth: true
            text: entry.value.name
            textFormat: Text.PlainText
            color: entry.value.none ? Theme.mutedText : Theme.text
            font.pixelSize: 15
            elide: Text.ElideRight
        }
    }

    delegate: ItemDelegate {
        required property var modelData
        required property int index
        width: categoryBox.width
        Accessible.name: modelData.name
        contentItem: Entry { value: parent.modelData }
    }
    contentItem: RowLayout {
        spacing: 0
        Item { implicitWidth: 4 }
        Entry {
            Layout.fillWidth: true
            value: categoryBox.model[categoryBox.currentIndex] || categoryBox.model[0]
        }
    }
}
