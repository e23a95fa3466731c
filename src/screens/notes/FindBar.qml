import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmor

// Find (and, where the text can be edited, replace) over a note's body: Enter and F3 go to the next
// match, Shift with them to the previous one, Escape closes.
Rectangle {
    id: bar
    // The text item searched: its document, its selection shows the current match.
    property Item target
    property bool canReplace: false
    property bool replacing: false
    readonly property TextFinder finder: textFinder
    // The current match moved: the page scrolls it into view.
    signal matchShown(int start, int end)
    signal closed()

    visible: false
    implicitWidth: 460
    implicitHeight: column.implicitHeight + 16
    radius: 10
    color: Theme.surface
    border.color: Theme.border

    function open(withReplace) {
        replacing = withReplace && canReplace
        visible = true
        if (target && target.selectedText && target.selectedText.length > 0 && target.selectedText.indexOf("\u2029") < 0)
            queryField.text = target.selectedText
        textFinder.startAt(target ? target.selectionStart : 0)
        queryField.forceActiveFocus()
        queryField.selectAll()
        showMatch()
    }
    function close() {
        visible = false
        closed()
    }
    function showMatch() {
        if (!target || textFinder.current < 0)
            return
        target.select(textFinder.matchStart, textFinder.matchEnd)
        matchShown(textFinder.matchStart, textFinder.matchEnd)
    }
    function step(backwards) {
        if (backwards)
            textFinder.previous()
        else
            textFinder.next()
        showMatch()
    }

    TextFinder {
        id: textFinder
        document: bar.visible && bar.target ? bar.target.textDocument : null
        query: bar.visible ? queryField.text : ""
    }
    Connections {
        target: textFinder
        function onQueryChanged() { bar.showMatch() }
    }

    Keys.onEscapePressed: close()
    Shortcut {
        sequences: ["F3"]
        enabled: bar.visible
        onActivated: bar.step(false)
    }
    Shortcut {
        sequences: ["Shift+F3"]
        enabled: bar.visible
        onActivated: bar.step(true)
    }

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 8
        spacing: 6
        RowLayout {
            spacing: 4
            TextField {
                id: queryField
                objectName: "findField"
                Layout.fillWidth: true
                placeholderText: "Bul"
                Accessible.name: "Bul"
                color: Theme.text
                selectByMouse: true
                Material.accent: Theme.primary
                Keys.onReturnPressed: event => bar.step(event.modifiers & Qt.ShiftModifier)
                Keys.onEnterPressed: event => bar.step(event.modifiers & Qt.ShiftModifier)
                Keys.onEscapePressed: bar.close()
                // Escape closes the bar, not the screen behind it.
                Keys.onShortcutOverride: event => event.accepted = (event.key === Qt.Key_Escape)
            }
            Text {
                objectName: "findCount"
                text: textFinder.countText
                color: textFinder.count === 0 ? Theme.error : Theme.mutedText
                font.pixelSize: 13
                Layout.minimumWidth: 64
                horizontalAlignment: Text.AlignHCenter
            }
            BarButton { iconName: "keyboard_arrow_up"; tip: "Önceki"; enabled: textFinder.count > 0; onClicked: bar.step(true) }
            BarButton { iconName: "keyboard_arrow_down"; tip: "Sonraki"; enabled: textFinder.count > 0; onClicked: bar.step(false) }
            BarButton { iconName: "close"; tip: "Kapat"; onClicked: bar.close() }
        }
        RowLayout {
            visible: bar.replacing
            spacing: 4
            TextField {
                id: replaceField
                objectName: "replaceField"
                Layout.fillWidth: true
                placeholderText: "Şununla değiştir"
                Accessible.name: "Şununla değiştir"
                color: Theme.text
                selectByMouse: true
                Material.accent: Theme.primary
                Keys.onReturnPressed: replaceButton.clicked()
                Keys.onEnterPressed: replaceButton.clicked()
                Keys.onEscapePressed: bar.close()
                Keys.onShortcutOverride: event => event.accepted = (event.key === Qt.Key_Escape)
            }
            VTextButton {
                id: replaceButton
                text: "Değiştir"
                enabled: textFinder.count > 0
                onClicked: {
                    textFinder.replaceCurrent(replaceField.text)
                    bar.showMatch()
                }
            }
            VTextButton {
                text: "Tümünü Değiştir"
                enabled: textFinder.count > 0
                onClicked: {
                    textFinder.replaceAll(replaceField.text)
                    bar.target.deselect()
                }
            }
        }
    }
}
