import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmor

// What to transfer where, with the way to the pending payments.
ColumnLayout {
    id: content
    required property PaymentDetailsDialog screen
    readonly property int dialogWidth: 560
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
            // One row per detail: its label, its value (selectable) and, for what must be typed
            // elsewhere, a button that copies exactly the value.
            GridLayout {
                objectName: "detailGrid"
                Layout.fillWidth: true
                columns: 3
                columnSpacing: 8
                rowSpacing: 4
                Repeater {
                    model: content.screen.fields
                    delegate: Text {
                        required property var modelData
                        required property int index
                        objectName: "detailLabel"
                        Layout.row: index
                        Layout.column: 0
                        Layout.alignment: Qt.AlignLeft | Qt.AlignVCenter
                        text: modelData.label + ":"
                        textFormat: Text.PlainText
                        color: Theme.mutedText
                        Accessible.ignored: true
                    }
                }
                Repeater {
                    model: content.screen.fields
                    delegate: TextEdit {
                        required property var modelData
                        required property int index
                        objectName: "detailValue"
                        Layout.row: index
                        Layout.column: 1
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        Layout.alignment: Qt.AlignVCenter
                        text: modelData.value
                        textFormat: TextEdit.PlainText
                        readOnly: true
                        selectByMouse: true
                        selectByKeyboard: true
                        color: Theme.text
                        selectionColor: Theme.primary
                        wrapMode: TextEdit.Wrap
                        Accessible.name: modelData.label
                    }
                }
                Repeater {
                    model: content.screen.fields
                    delegate: ToolButton {
                        required property var modelData
                        required property int index
                        objectName: "detailCopy"
                        Layout.row: index
                        Layout.column: 2
                        Layout.alignment: Qt.AlignVCenter
                        visible: modelData.copyable
                        // Named for screen readers; the icon alone is drawn.
                        text: modelData.label + " kopyala"
                        ToolTip.text: "Kopyala"
                        ToolTip.visible: hovered || visualFocus
                        ToolTip.delay: 500
                        implicitWidth: 36
                        implicitHeight: 36
                        contentItem: Icon { name: "content_copy"; size: 18; color: Theme.primary }
                        onClicked: content.screen._copy(index)
                    }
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
            onClicked: content.screen.choose(PaymentDetailsDialog.PendingPayments)
        }
        VButton {
            text: "Tamam"
            fillColor: Theme.success
            implicitHeight: 44
            onClicked: content.screen.choose(PaymentDetailsDialog.Done)
        }
    }
}
