import QtQuick
import QtQuick.Controls.Material
import Velmor

// A filled button whose text is shown exactly as written; a spinner replaces it while busy.
Button {
    id: button
    property color fillColor: Theme.primary
    property bool busy: false
    enabled: !busy
    font.capitalization: Font.MixedCase
    font.pixelSize: Theme.bodySize
    font.weight: Font.DemiBold
    Material.foreground: Theme.text
    hoverEnabled: true
    implicitHeight: 52
    Accessible.name: text

    // Drawn without shader effects, so that it shows with every scene graph backend.
    background: Rectangle {
        implicitHeight: button.implicitHeight
        radius: 12
        color: button.down ? Qt.darker(button.fillColor, 1.25)
                           : button.hovered ? Qt.lighter(button.fillColor, 1.1) : button.fillColor
        opacity: button.enabled || button.busy ? 1 : 0.5
        // The keyboard's focus shows as a ring.
        border.width: button.visualFocus ? 2 : 0
        border.color: Theme.text
    }

    contentItem: Item {
        implicitWidth: label.implicitWidth
        implicitHeight: label.implicitHeight
        Text {
            id: label
            anchors.centerIn: parent
            visible: !button.busy
            text: button.text
            font: button.font
            color: Theme.text
            opacity: button.enabled ? 1 : 0.6
        }
        // Made only while busy: an idle button does not carry a spinner.
        Loader {
            anchors.centerIn: parent
            active: button.busy
            sourceComponent: BusyIndicator {
                running: true
                width: 26
                height: 26
                Material.accent: Theme.text
            }
        }
    }
}
