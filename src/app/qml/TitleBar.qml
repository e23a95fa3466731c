import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmor

// The top bar of a pushed screen: a back arrow, the screen's title and, at the right end, the
// controls given as children.
ToolBar {
    id: bar
    property string title
    // A screen that cannot be left hides the arrow.
    property bool backVisible: true
    default property alias actions: actionRow.data
    // Small items that stand right beside the title (a count), rather than at the far end.
    property alias titleExtras: titleExtrasRow.data
    readonly property bool hasTitleExtras: titleExtrasRow.children.length > 0
    signal back()
    Material.background: Theme.surface
    Material.foreground: Theme.text
    Material.elevation: 0
    implicitHeight: 56

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 4
        BarButton {
            visible: bar.backVisible
            iconName: "arrow_back"
            tip: "Geri"
            // Escape closes an open dialog first: a modal popup keeps the window's shortcuts away.
            shortcuts: ["Esc", "Alt+Left"]
            onClicked: bar.back()
        }
        Text {
            Layout.fillWidth: !bar.hasTitleExtras
            Layout.maximumWidth: bar.hasTitleExtras ? bar.width / 2 : Number.POSITIVE_INFINITY
            Layout.leftMargin: bar.backVisible ? 0 : 16
            text: bar.title
            color: Theme.text
            font.pixelSize: 20
            font.weight: Font.DemiBold
            elide: Text.ElideRight
        }
        RowLayout {
            id: titleExtrasRow
            visible: bar.hasTitleExtras
            Layout.leftMargin: 8
            spacing: 6
        }
        Item {
            visible: bar.hasTitleExtras
            Layout.fillWidth: true
        }
        RowLayout {
            id: actionRow
            Layout.rightMargin: 4
            spacing: 0
        }
    }
}
