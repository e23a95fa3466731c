import QtQuick
import QtQuick.Controls.Material
import Velmor

// The page strip: previous, a window of page numbers, next. It only draws; the owner loads pages.
Rectangle {
    id: bar
    property int currentPage: 1
    property int totalPages: 1
    property var pageNumbers: []
    // The archive and trash draw bare arrows and unfilled, smaller page buttons.
    property bool plain: false
    readonly property int buttonSize: plain ? 32 : 40
    signal pageRequested(int page)

    implicitHeight: row.implicitHeight + 32
    color: Theme.surface

    Rectangle {
        anchors.top: parent.top
        width: parent.width
        height: 1
        color: Theme.fieldFill
    }

    component ChevronButton: Rectangle {
        id: chevron
        property string iconName
        property bool active
        property string label
        signal activated()
        width: bar.buttonSize
        height: bar.buttonSize
        radius: 8
        color: active && !bar.plain ? Theme.fieldFill : "transparent"
        Icon {
            anchors.centerIn: parent
            name: chevron.iconName
            color: chevron.active ? Theme.text : Theme.dimText
        }
        ClickArea {
            anchors.fill: parent
            enabled: chevron.active
            name: chevron.label
            onActivated: chevron.activated()
        }
    }

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 8
        ChevronButton {
            iconName: "chevron_left"
            label: "Önceki sayfa"
            active: bar.currentPage >= 2
            onActivated: bar.pageRequested(bar.currentPage - 1)
        }
        Row {
            spacing: 4
            Repeater {
                model: bar.pageNumbers
                Rectangle {
                    id: pageButton
                    required property int modelData
                    readonly property bool current: modelData === bar.currentPage
                    width: bar.buttonSize
                    height: bar.buttonSize
                    radius: 8
                    color: current ? Theme.primary : bar.plain ? "transparent" : Theme.fieldFill
                    border.color: current ? Theme.primary : Theme.border
                    Text {
                        anchors.centerIn: parent
                        text: pageButton.modelData
                        color: pageButton.current ? Theme.text : Theme.mutedText
                        font.pixelSize: 14
                        font.bold: pageButton.current
                    }
                    ClickArea {
                        anchors.fill: parent
                        name: String(pageButton.modelData)
                        onActivated: bar.pageRequested(pageButton.modelData)
                    }
                }
            }
        }
        ChevronButton {
            iconName: "chevron_right"
            label: "Sonraki sayfa"
            active: bar.currentPage < bar.totalPages
            onActivated: bar.pageRequested(bar.currentPage + 1)
        }
    }
}
