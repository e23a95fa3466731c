import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmor

// The search and filters that narrow the list, one chip each, with a control that clears it.
// `chips` holds {kind, label, clearName} maps; `cleared` names the kind to clear.
Flow {
    id: row
    property var chips: []
    signal cleared(string kind)

    visible: chips.length > 0
    spacing: 8

    Repeater {
        model: row.chips
        Rectangle {
            id: chip
            required property var modelData
            implicitWidth: chipRow.implicitWidth + 24
            implicitHeight: 32
            radius: height / 2
            color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.2)
            border.color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.5)
            Accessible.role: Accessible.StaticText
            Accessible.name: modelData.label
            Row {
                id: chipRow
                anchors.centerIn: parent
                spacing: 6
                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: chip.modelData.kind === "search" ? "search" : chip.modelData.kind === "category" ? "folder" : "label"
                    size: 16
                    color: Theme.primary
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: chip.modelData.label
                    textFormat: Text.PlainText
                    color: Theme.text
                    font.pixelSize: Theme.smallSize
                    elide: Text.ElideRight
                    width: Math.min(implicitWidth, row.width - 80)
                }
                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "close"
                    size: 16
                    color: Theme.text
                    ClickArea {
                        anchors.fill: parent
                        anchors.margins: -6
                        name: chip.modelData.clearName
                        ringRadius: 12
                        onActivated: row.cleared(chip.modelData.kind)
                    }
                }
            }
        }
    }
}
