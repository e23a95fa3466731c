import QtQuick
import QtQuick.Controls.Material
import QtQuick.Templates as T
import Velmor

// A modal popup around one dialog object's QML. A click outside closes it only when the dialog
// allows that; the navigator decides.
Popup {
    id: host
    required property Screen dialog
    required property Navigator navigator
    property bool closedByNavigator: false
    // How many dialogs are open beneath this one.
    property int depth: 0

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
    // The dim keeps the dark theme dark (the style's own is a light grey veil, which stacked
    // dialogs turn pale); a dialog over another dims less, so the one beneath stays readable.
    T.Overlay.modal: Rectangle {
        color: Qt.rgba(0, 0, 0, host.depth === 0 ? Theme.dialogDim : Theme.stackedDialogDim)
    }

    contentItem: Loader {
        id: loader
        // The dialog's own first field takes the keyboard's focus when it opens.
        focus: true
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
