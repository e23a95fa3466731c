import QtQuick
import QtQuick.Controls.Material
import Velmor

// An icon control of a top bar, with its tooltip as its accessible name.
ToolButton {
    id: barButton
    property string iconName
    property string tip
    property color iconColor: Theme.text
    Accessible.name: tip
    ToolTip.text: tip
    ToolTip.visible: hovered
    ToolTip.delay: 500
    contentItem: Icon { name: barButton.iconName; color: barButton.iconColor }
}
