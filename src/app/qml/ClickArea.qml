import QtQuick
import Velmor

// The tappable area of a drawn control (a card, a chip, a row): a click, or Enter, Return or Space
// while it has the keyboard's focus, or a press by assistive technology, all run `activated`. It
// names the control for assistive technology and draws a ring while it has the keyboard's focus.
MouseArea {
    id: area
    property string name
    property int accessibleRole: Accessible.Button
    property real ringRadius: 8
    signal activated()

    cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
    activeFocusOnTab: enabled
    Accessible.role: accessibleRole
    Accessible.name: name
    Accessible.focusable: true
    Accessible.onPressAction: if (area.enabled) area.activated()
    onClicked: activated()
    Keys.onReturnPressed: activated()
    Keys.onEnterPressed: activated()
    Keys.onSpacePressed: activated()

    Rectangle {
        anchors.fill: parent
        visible: area.activeFocus
        color: "transparent"
        radius: area.ringRadius
        border.width: 2
        border.color: Theme.primary
    }
}
