import QtQuick
import QtQuick.Controls.Material
import Velmor

// A modal popup around one dialog object's QML. A click outside closes it only when the dialog
// allows that; the navigator decides.
Popup {
    id: host
    required property Screen dialog
    required property Navigator navigator
    property bool closedByNavigator: false

    modal: true
    // Takes the keyboard's focus, so that Escape reaches it and Tab stays within it.
    focus: true
    anchors.centerIn: parent
    // A dialog whose view sets `fillsWindowWidth` spans the window less a margin.
    width: loader.item && loader.item.fillsWindowWidth === true ? (parent ? parent.width : 460) - 48
                                                                 : Math.min(460, (parent ? parent.width : 460) - 48)
    padding: 24
    closePolicy: navigator.isDismissible(dialog) ? Popup.CloseOnPressOutside | Popup.CloseOnEscape : Popup.NoAutoClose
    background: Rectangle {
        color: Theme.surface
        radius: Theme.cardRadius
    }

    contentItem: Loader {
        id: loader
        Component.onCompleted: setSource(host.dialog.qmlSource, {"screen": host.dialog})
    }

    onClosed: {
        if (!closedByNavigator)
            navigator.dismissDialog(dialog)
        destroy()
    }

    // The dialog object goes right after this: drop what draws it first.
    function closeFromNavigator() {
        closedByNavigator = true
        loader.active = false
        close()
    }
}
