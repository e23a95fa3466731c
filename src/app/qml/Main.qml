import QtQuick
import QtQuick.Controls.Material
import Velmor

ApplicationWindow {
    id: window
    required property Navigator navigator
    required property MessageLine messageLine
    required property CloseGuard closeGuard

    title: window.navigator.windowTitle
    width: 1100
    height: 760
    minimumWidth: 540
    minimumHeight: 560
    // Shown once placed where it was left (WindowMemory).
    visible: false
    color: Theme.screenBackground

    Material.theme: Material.Dark
    Material.primary: Theme.primary
    Material.accent: Theme.primary
    Material.background: Theme.screenBackground
    Material.foreground: Theme.text

    // Screens are shown at once; the navigator, not an animation, decides what is on top.
    StackView {
        id: stack
        anchors.fill: parent
        pushEnter: Transition {}
        pushExit: Transition {}
        popEnter: Transition {}
        popExit: Transition {}
        replaceEnter: Transition {}
        replaceExit: Transition {}

        function show(screen, operation) {
            return stack.push(screen.qmlSource, {"screen": screen}, operation)
        }
    }

    Component {
        id: dialogHostComponent
        DialogHost {}
    }

    property var dialogHosts: ({})
    property int dialogCount: 0

    Connections {
        target: window.navigator
        function onScreenPushed(screen) { stack.show(screen, StackView.Immediate) }
        function onScreenReplaced(screen) { stack.replace(screen.qmlSource, {"screen": screen}, StackView.Immediate) }
        function onScreenPopped() { stack.pop(StackView.Immediate) }
        function onStackReset(screen) {
            stack.clear(StackView.Immediate)
            stack.show(screen, StackView.Immediate)
        }
        function onStackRebuilt() {
            stack.clear(StackView.Immediate)
            const screens = window.navigator.screenList()
            for (let i = 0; i < screens.length; ++i)
                stack.show(screens[i], StackView.Immediate)
        }
        function onDialogOpened(dialog, dismissible) {
            const depth = window.dialogCount
            const host = dialogHostComponent.createObject(window.contentItem, {"dialog": dialog, "navigator": window.navigator,
                                                                               "messageLine": window.messageLine,
                                                                               "depth": depth})
            host.isTop = Qt.binding(() => host.depth === window.dialogCount - 1)
            window.dialogHosts[dialog] = host
            window.dialogCount = Object.keys(window.dialogHosts).length
            host.open()
        }
        function onDialogClosed(dialog) {
            const host = window.dialogHosts[dialog]
            delete window.dialogHosts[dialog]
            // The ones left keep their order, counted anew from the bottom.
            let depth = 0
            for (const key in window.dialogHosts)
                window.dialogHosts[key].depth = depth++
            window.dialogCount = depth
            if (host)
                host.closeFromNavigator()
        }
    }

    // The height a showing message takes at the bottom, which a floating button moves above.
    readonly property real messageSpace: messageBar.item ? messageBar.height + (window.messageLine.floating ? 16 : 0) : 0

    // Made only while a message is showing: nothing of it is built at start. It stands above the
    // bars that the screen on top keeps along its bottom edge (pages, transfers).
    Loader {
        id: messageBar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: window.messageLine.floating ? 16 : 0
        anchors.bottomMargin: (window.messageLine.floating ? 16 : 0)
                              + (stack.currentItem && stack.currentItem.messageClearance !== undefined ? stack.currentItem.messageClearance : 0)
        height: item ? item.implicitHeight : 0
        z: 1000
        // While a dialog is open, the dialog on top shows the message.
        active: window.messageLine.showing && window.dialogCount === 0
        sourceComponent: MessageBar {
            messageLine: window.messageLine
        }
    }

    ShortcutsDialog { id: shortcutsDialog; objectName: "shortcutsDialog" }
    Shortcut {
        sequences: ["F1", "Ctrl+/"]
        onActivated: shortcutsDialog.open()
    }

    // Closing waits for the changes still on their way; the window says so and takes no input.
    Rectangle {
        id: savingOverlay
        anchors.fill: parent
        z: 2000
        visible: window.closeGuard.waiting
        color: Qt.rgba(0, 0, 0, 0.7)
        // Takes the focus from the screen beneath (the program also holds back every key meanwhile).
        focus: visible
        onVisibleChanged: if (visible) savingOverlay.forceActiveFocus()
        Keys.onPressed: (event) => event.accepted = true
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
            hoverEnabled: true
            onWheel: (wheel) => wheel.accepted = true
        }
        Rectangle {
            anchors.centerIn: parent
            width: savingRow.implicitWidth + 48
            height: savingRow.implicitHeight + 40
            radius: 12
            color: Theme.surface
            Row {
                id: savingRow
                anchors.centerIn: parent
                spacing: 16
                BusyIndicator {
                    anchors.verticalCenter: parent.verticalCenter
                    implicitWidth: 40
                    implicitHeight: 40
                    running: savingOverlay.visible
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, savingOverlay.width - 160)
                    text: "Değişiklikleriniz kaydediliyor, pencere ardından kapanacak…"
                    color: Theme.text
                    font.pixelSize: Theme.bodySize
                    wrapMode: Text.Wrap
                }
            }
        }
    }
}
