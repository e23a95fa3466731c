import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmor

ColumnLayout {
    id: content
    required property PendingPaymentsDialog screen
    spacing: 12

    RowLayout {
        spacing: 8
        Icon {
            name: "schedule"
            color: Theme.primary
        }
        Text {
            text: "Bekleyen Ödemeler"
            color: Theme.text
            font.pixelSize: 20
            font.bold: true
        }
    }

    Item {
        Layout.fillWidth: true
        Layout.preferredHeight: 400

        BusyIndicator {
            anchors.centerIn: parent
            visible: content.screen.isLoading
            running: content.screen.isLoading
            Material.accent: Theme.primary
        }
        // Empty: no pending payment, or, when the list brought no answer, what went wrong.
        ColumnLayout {
            readonly property bool unanswered: content.screen.loadError.length > 0
            anchors.centerIn: parent
            width: Math.min(implicitWidth, parent.width)
            visible: !content.screen.isLoading && content.screen.paymentRows.length === 0
            Icon {
                Layout.alignment: Qt.AlignHCenter
                name: parent.unanswered ? "cloud_off" : "inbox"
                size: 56
                color: Theme.dimText
            }
            Text {
                Layout.alignment: Qt.AlignHCenter
                Layout.maximumWidth: 360
                text: parent.unanswered ? content.screen.loadError : "Bekleyen ödeme yok"
                textFormat: Text.PlainText
                color: parent.unanswered ? Theme.error : Theme.dimText
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
            }
        }
        ListView {
            id: list
            anchors.fill: parent
            visible: !content.screen.isLoading && content.screen.paymentRows.length > 0
            clip: true
            spacing: 8
            model: content.screen.paymentRows
            ScrollBar.vertical: ScrollBar {}
            delegate: Rectangle {
                id: row
                required property var modelData
                required property int index
                width: list.width
                implicitHeight: rowContent.implicitHeight + 20
                radius: 10
                color: Theme.fieldFill
                RowLayout {
                    id: rowContent
                    anchors.fill: parent
                    anchors.margins: 10
                    spacing: 10
                    Icon {
                        name: row.modelData.icon
                        color: row.modelData.color
                        size: 28
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Text {
                            Layout.fillWidth: true
                            text: row.modelData.planName
                            textFormat: Text.PlainText
                            color: Theme.text
                            font.bold: true
                            elide: Text.ElideRight
                        }
                        Text {
                            Layout.fillWidth: true
                            text: row.modelData.statusLine
                            textFormat: Text.PlainText
                            color: Theme.mutedText
                            elide: Text.ElideRight
                        }
                        Text {
                            Layout.fillWidth: true
                            visible: text.length > 0
                            text: row.modelData.methodLine
                            textFormat: Text.PlainText
                            color: Theme.mutedText
                            elide: Text.ElideRight
                        }
                        // The number written on the transfer, selectable to be copied; never
                        // broken across lines, as it is typed into a bank's form.
                        TextEdit {
                            Layout.fillWidth: true
                            Layout.minimumWidth: implicitWidth
                            text: row.modelData.paymentLine
                            textFormat: TextEdit.PlainText
                            readOnly: true
                            selectByMouse: true
                            color: Theme.mutedText
                            selectionColor: Theme.primary
                            wrapMode: TextEdit.NoWrap
                            Accessible.name: text
                        }
                        Text {
                            Layout.fillWidth: true
                            text: row.modelData.amountLine
                            textFormat: Text.PlainText
                            color: Theme.success
                            elide: Text.ElideRight
                        }
                        // A payment for the plan that already runs: approving it buys nothing.
                        Text {
                            Layout.fillWidth: true
                            visible: text.length > 0
                            text: row.modelData.needlessLine
                            textFormat: Text.PlainText
                            color: Theme.warning
                            wrapMode: Text.Wrap
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                        }
                        Text {
                            Layout.fillWidth: true
                            text: row.modelData.dateLine
                            textFormat: Text.PlainText
                            color: Theme.dimText
                            font.pixelSize: Theme.smallSize
                            elide: Text.ElideRight
                        }
                    }
                    VButton {
                        visible: row.modelData.checkable
                        text: "Kontrol Et"
                        implicitHeight: 36
                        font.pixelSize: Theme.smallSize
                        onClicked: content.screen._checkPaymentAt(row.index)
                    }
                }
            }
        }
    }

    // A reload that brought no answer, under the list it left as it was.
    Text {
        Layout.fillWidth: true
        visible: text.length > 0 && content.screen.paymentRows.length > 0
        text: content.screen.loadError
        textFormat: Text.PlainText
        color: Theme.error
        wrapMode: Text.Wrap
    }

    RowLayout {
        Layout.alignment: Qt.AlignRight
        spacing: 8
        VTextButton {
            text: "Yenile"
            onClicked: content.screen._loadPendingPayments()
        }
        VTextButton {
            text: "Kapat"
            textColor: Theme.mutedText
            onClicked: content.screen.requestClose()
        }
    }
}
