import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import QtQuick.Templates as T
import Velmor

// A modal popup around one dialog object's QML. A click outside closes it only when the dialog
// allows that; the navigator decides.
Popup {
    id: host
    required property Screen dialog
    required property Navigator navigator
    required property MessageLine messageLine
    // The dialog on top shows the window's messages, so that they are read where the user looks
    // and never under the dim.
    property bool isTop: true
    property bool closedByNavigator: false
    // How many dialogs are open beneath this one.
    property int depth: 0

    modal: true
    // Takes the keyboard's focus, so that Escape reaches it and Tab stays within it.
    focus: true
    anchors.centerIn: parent
    // Three widths: 460 for a question, a view's own `dialogWidth` (a table of details), 720 for a
    // view that sets `fillsWindowWidth` (a form); never wider than the window less a margin.
    readonly property int preferredWidth: !loader.item ? 460
                                          : loader.item.dialogWidth !== undefined ? loader.item.dialogWidth
                                          : loader.item.fillsWindowWidth === true ? 720 : 460
    width: Math.min(preferredWidth, (parent ? parent.width : preferredWidth) - 48)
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

    contentItem: ColumnLayout {
        spacing: 12
        Loader {
            id: loader
            Layout.fillWidth: true
            Layout.fillHeight: true
            // The dialog's own first field takes the keyboard's focus when it opens.
            focus: true
            Component.onCompleted: setSource(host.dialog.qmlSource, {"screen": host.dialog})
        }
        // Made only while a message shows, below the dialog's own content; it takes no focus.
        Loader {
            Layout.fillWidth: true
            active: host.isTop && host.messageLine.showing
            visible: active
            sourceComponent: MessageBar {
                radius: 8
                messageLine: host.messageLine
            }
        }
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
