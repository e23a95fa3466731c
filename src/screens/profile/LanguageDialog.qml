import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmor

ColumnLayout {
    id: content
    required property LanguageDialog screen
    spacing: 8

    Text {
        text: "Dil Seçin"
        color: Theme.text
        font.pixelSize: 20
        font.bold: true
    }
    Repeater {
        model: content.screen.languages
        Item {
            id: option
            required property string modelData
            Layout.fillWidth: true
            implicitHeight: 48
            RowLayout {
                anchors.fill: parent
                Text {
                    Layout.fillWidth: true
                    text: option.modelData
                    color: Theme.text
                    font.pixelSize: 16
                }
                Icon {
                    visible: option.modelData === content.screen.selected
                    name: "check"
                    color: Theme.primary
                }
            }
            ClickArea {
                anchors.fill: parent
                name: option.modelData
                onActivated: content.screen._choose(option.modelData)
            }
        }
    }
}
