import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmor

// What to transfer where, with the way to the pending payments.
ColumnLayout {
    id: content
    required property PaymentDetailsDialog screen
    spacing: 14

    RowLayout {
        spacing: 8
        Icon {
            name: content.screen.icon
            color: Theme.primary
        }
        Text {
            Layout.fillWidth: true
            text: content.screen.title
            color: Theme.text
            font.pixelSize: 20
            font.bold: true
            wrapMode: Text.Wrap
        }
    }
    Rectangle {
        Layout.fillWidth: true
        implicitHeight: transfer.implicitHeight + 24
        radius: 10
        color: Theme.fieldFill
        ColumnLayout {
            id: transfer
            anchors.fill: parent
            anchors.margins: 12
            spacing: 6
            Text {
                text: content.screen.heading
                color: Theme.text
                font.weight: Font.DemiBold
            }
            Repeater {
                model: content.screen.fields
                delegate: CopyableField {
                    required property var modelData
                    required property int index
                    Layout.fillWidth: true
                    label: modelData.label
                    value: modelData.value
                    copyable: modelData.copyable
                    onCopy: content.screen._copy(index)
                }
            }
            Text {
                Layout.fillWidth: true
                text: content.screen.amountLine
                textFormat: Text.PlainText
                color: Theme.success
                font.weight: Font.Bold
                wrapMode: Text.Wrap
            }
        }
    }
    Rectangle {
        Layout.fillWidth: true
        implicitHeight: important.implicitHeight + 24
        radius: 10
        color: Theme.infoBox
        border.color: Theme.success
        border.width: 1
        ColumnLayout {
            id: important
            anchors.fill: parent
            anchors.margins: 12
            spacing: 6
            RowLayout {
                Icon {
                    name: "info"
                    color: Theme.success
                }
                Text {
                    text: "Önemli Bilgiler:"
                    color: Theme.text
                    font.weight: Font.DemiBold
                }
            }
            Text {
                Layout.fillWidth: true
                text: content.screen.instructions
                textFormat: Text.PlainText
                color: Theme.text
                wrapMode: Text.Wrap
            }
            Repeater {
                model: content.screen.notes
                delegate: Text {
                    required property string modelData
                    Layout.fillWidth: true
                    text: modelData
                    textFormat: Text.PlainText
                    color: Theme.mutedText
                    font.pixelSize: Theme.smallSize
                    wrapMode: Text.Wrap
                }
            }
        }
    }
    RowLayout {
        Layout.alignment: Qt.AlignRight
        spacing: 8
        VTextButton {
            text: "Bekleyen Ödemeler"
            onClicked: content.screen.requestClose("pending")
        }
        VButton {
            text: "Tamam"
            fillColor: Theme.success
            implicitHeight: 44
            onClicked: content.screen.requestClose("done")
        }
    }
}
