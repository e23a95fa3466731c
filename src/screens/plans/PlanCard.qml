import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmor

// One plan: its name (with "ÖNERİLEN" when recommended), its price and its features; the whole
// card is one tap target.
ItemDelegate {
    id: card
    property string name
    property string priceText
    property bool recommended
    property var features: []
    signal tapped()

    padding: 20
    hoverEnabled: true
    Accessible.name: name + ", " + priceText
    onClicked: card.tapped()

    background: Rectangle {
        radius: Theme.cardRadius
        color: card.hovered ? Qt.lighter(Theme.surface, 1.15) : Theme.surface
        border.width: card.recommended ? 2 : 1
        border.color: card.recommended ? Theme.primary : Theme.fieldFill
    }

    contentItem: ColumnLayout {
        spacing: 10
        RowLayout {
            Layout.fillWidth: true
            Text {
                Layout.fillWidth: true
                text: card.name
                textFormat: Text.PlainText
                color: Theme.text
                font.pixelSize: 20
                font.weight: Font.Bold
                elide: Text.ElideRight
            }
            Rectangle {
                visible: card.recommended
                radius: 8
                color: Theme.primary
                implicitWidth: badge.implicitWidth + 16
                implicitHeight: badge.implicitHeight + 8
                Text {
                    id: badge
                    anchors.centerIn: parent
                    text: "ÖNERİLEN"
                    color: Theme.text
                    font.pixelSize: Theme.smallSize
                    font.weight: Font.Bold
                }
            }
        }
        Text {
            text: card.priceText
            color: Theme.primary
            font.pixelSize: 28
            font.weight: Font.Bold
        }
        Repeater {
            model: card.features
            delegate: RowLayout {
                id: featureRow
                required property string modelData
                Layout.fillWidth: true
                spacing: 8
                Icon {
                    name: "check"
                    size: 18
                    color: Theme.success
                }
                Text {
                    Layout.fillWidth: true
                    text: featureRow.modelData
                    textFormat: Text.PlainText
                    color: Theme.mutedText
                    font.pixelSize: Theme.bodySize
                    wrapMode: Text.Wrap
                }
            }
        }
    }
}
