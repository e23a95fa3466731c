import QtQuick
import QtQuick.Controls.Material
import Velmor

// An icon control of a top bar, with its tooltip as its accessible name. Its key sequences run the
// very click of the button, and the first of them is shown in the tooltip.
ToolButton {
    id: barButton
    property string iconName
    property string tip
    property color iconColor: Theme.text
    property var shortcuts: []
    Accessible.name: tip
    ToolTip.text: shortcuts.length > 0 ? tip + " (" + shortcuts[0] + ")" : tip
    ToolTip.visible: hovered || visualFocus
    ToolTip.delay: 500
    contentItem: Icon { name: barButton.iconName; color: barButton.iconColor }

    Shortcut {
        sequences: barButton.shortcuts
        enabled: barButton.shortcuts.length > 0 && barButton.enabled && barButton.visible
        onActivated: barButton.clicked()
    }
}
