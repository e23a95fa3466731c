import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmor

// A note body: written as formatted text, with its toolbar and shortcuts, or ("Kaynak") as the source
// that is sent. The body comes in as `body` and every change goes out through `edited`.
ColumnLayout {
    id: field
    property string body
    property string placeholder: "Notunuzu yazın..."
    property int visibleLines: 10
    property color fillColor: Theme.fieldFill
    readonly property NoteBodyEditor editor: bodyEditor
    // The text area of the formatted view (tests, the screen's focus).
    readonly property TextArea textArea: richField
    // The text area shown: the formatted one or the source (find searches it).
    readonly property TextArea activeTextArea: bodyEditor.sourceMode ? sourceField : richField
    signal edited(string text)
    // The cursor or the selection moved (in either view).
    signal cursorMoved()
    spacing: 8

    function focusBody() {
        if (bodyEditor.sourceMode) {
            sourceField.forceActiveFocus()
        } else {
            richField.forceActiveFocus()
        }
    }

    NoteBodyEditor {
        id: bodyEditor
        body: field.body
        cursorPosition: richField.cursorPosition
        selectionStart: richField.selectionStart
        selectionEnd: richField.selectionEnd
        onBodyEdited: text => field.edited(text)
        onSourceModeChanged: field.focusBody()
    }
    SpellHighlighter {
        id: spellHighlighter
        cursorPosition: richField.cursorPosition
        viewport: Qt.rect(0, richScroll.contentItem.contentY - richField.topPadding, richField.width, richScroll.height)
    }
    // Once the text area has set up its document.
    Component.onCompleted: {
        bodyEditor.document = richField.textDocument
        spellHighlighter.textDocument = richField.textDocument
    }

    // The body's context menu at a point of the formatted text area, for the word at `position`.
    function showContextMenu(x, y, position) {
        if (richField.selectedText.length === 0)
            richField.cursorPosition = position
        spellMenu.show(richField, x, y, spellHighlighter.wordAt(position))
    }

    FormatToolBar {
        Layout.fillWidth: true
        editor: bodyEditor
        textArea: richField
        onLinkRequested: linkPopup.start()
    }

    // Why a body opened as its source: one line, above it.
    Text {
        objectName: "sourceNotice"
        Layout.fillWidth: true
        visible: bodyEditor.sourceNotice.length > 0
        text: bodyEditor.sourceNotice
        textFormat: Text.PlainText
        color: Theme.warning
        font.pixelSize: 13
        wrapMode: Text.Wrap
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    component BodyScroll: ScrollView {
        Layout.fillWidth: true
        Layout.preferredHeight: 24 + field.visibleLines * bodyMetrics.height * 1.5
        background: Rectangle { radius: 8; color: field.fillColor; border.color: Theme.border }
    }
    FontMetrics { id: bodyMetrics; font.pixelSize: 16 }

    BodyScroll {
        id: richScroll
        visible: !bodyEditor.sourceMode
        TextArea {
            id: richField
            objectName: "formattedBody"
            textFormat: TextEdit.RichText
            placeholderText: field.placeholder
            Accessible.name: "İçerik"
            color: Theme.text
            font.pixelSize: 16
            wrapMode: TextEdit.Wrap
            leftPadding: 12
            rightPadding: 12
            topPadding: 12
            bottomPadding: 12
            selectByMouse: true
            persistentSelection: true
            Material.accent: Theme.primary
            background: null
            onCursorPositionChanged: field.cursorMoved()
            onSelectionStartChanged: field.cursorMoved()
            onSelectionEndChanged: field.cursorMoved()
            // A plain click on a link only places the cursor; Ctrl+click opens it (below).
            onLinkActivated: {}

            Keys.onPressed: event => {
                if (event.key === Qt.Key_V && event.modifiers === (Qt.ControlModifier | Qt.ShiftModifier)) {
                    bodyEditor.pastePlain()
                    event.accepted = true
                    return
                }
                if (event.matches(StandardKey.Paste)) {
                    bodyEditor.paste()
                    event.accepted = true
                    return
                }
                const noModifiers = event.modifiers === Qt.NoModifier || event.modifiers === Qt.KeypadModifier
                if (noModifiers && (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) && bodyEditor.enterPressed()) {
                    event.accepted = true
                    return
                }
                if (event.key === Qt.Key_Menu || (event.key === Qt.Key_F10 && event.modifiers === Qt.ShiftModifier)) {
                    const place = richField.cursorRectangle
                    field.showContextMenu(place.x, place.y + place.height, richField.cursorPosition)
                    event.accepted = true
                    return
                }
                if (event.modifiers === Qt.NoModifier && event.key === Qt.Key_Backspace && bodyEditor.backspacePressed()) {
                    event.accepted = true
                    return
                }
                const plainKeys = !(event.modifiers & (Qt.ControlModifier | Qt.AltModifier | Qt.MetaModifier))
                if (plainKeys && event.text.length > 0 && bodyEditor.typeWithChosenFormat(event.text)) {
                    event.accepted = true
                    return
                }
                if (event.modifiers !== Qt.ControlModifier)
                    return
                switch (event.key) {
                case Qt.Key_B: bodyEditor.toggleBold(); break
                case Qt.Key_I: bodyEditor.toggleItalic(); break
                case Qt.Key_U: bodyEditor.toggleUnderline(); break
                case Qt.Key_K: linkPopup.start(); break
                default: return
                }
                event.accepted = true
            }
            // What comes in from outside is read as a note body is: the selection clipboard on a
            // middle click, and dropped text.
            // The quotes' left bars, as the note view draws them.
            Repeater {
                model: bodyEditor.quoteBars
                Rectangle {
                    required property var modelData
                    x: richField.leftPadding + modelData.x
                    y: richField.topPadding + modelData.y
                    width: 4
                    height: modelData.height
                    radius: 2
                    color: Theme.primary
                }
            }
            // The misspelled words' red lines.
            Repeater {
                model: spellHighlighter.marks
                Rectangle {
                    required property var modelData
                    objectName: "spellMark"
                    x: richField.leftPadding + modelData.x
                    y: richField.topPadding + modelData.y + 2
                    width: modelData.width
                    height: 2
                    radius: 1
                    color: Theme.error
                }
            }
            TapHandler {
                acceptedButtons: Qt.LeftButton
                acceptedModifiers: Qt.ControlModifier
                onTapped: eventPoint => {
                    const address = richField.linkAt(eventPoint.position.x, eventPoint.position.y)
                    if (address.length > 0)
                        bodyEditor.openLink(address)
                }
            }
            HoverHandler { id: linkHover }
            ToolTip {
                objectName: "linkToolTip"
                visible: richField.hoveredLink.length > 0
                text: richField.hoveredLink + "  (Ctrl+tıklama ile aç)"
                x: Math.min(linkHover.point.position.x, Math.max(0, richField.width - width))
                y: linkHover.point.position.y + 24
                delay: 300
            }
            TapHandler {
                acceptedButtons: Qt.RightButton
                onTapped: eventPoint => field.showContextMenu(eventPoint.position.x, eventPoint.position.y,
                                                        richField.positionAt(eventPoint.position.x, eventPoint.position.y))
            }
            TapHandler {
                acceptedButtons: Qt.MiddleButton
                // Takes the click from the text area, which would paste the selection unread.
                gesturePolicy: TapHandler.ReleaseWithinBounds
                onTapped: eventPoint => {
                    richField.cursorPosition = richField.positionAt(eventPoint.position.x, eventPoint.position.y)
                    bodyEditor.paste(true)
                }
            }
            DropArea {
                anchors.fill: parent
                onEntered: drag => { drag.accepted = !drag.hasUrls && (drag.hasHtml || drag.hasText) }
                onDropped: drop => {
                    bodyEditor.insertDropped(richField.positionAt(drop.x, drop.y), drop.hasHtml ? drop.html : "", drop.text)
                    drop.accept()
                }
            }
        }
    }
    BodyScroll {
        id: sourceScroll
        visible: bodyEditor.sourceMode
        TextArea {
            id: sourceField
            objectName: "sourceBody"
            // Filled only while shown: a long body is not copied on every keystroke of the other view.
            text: bodyEditor.sourceMode ? field.body : ""
            textFormat: TextEdit.PlainText
            placeholderText: field.placeholder
            Accessible.name: "İçerik kaynağı"
            color: Theme.text
            font.pixelSize: 15
            font.family: "monospace"
            wrapMode: TextEdit.Wrap
            persistentSelection: true
            leftPadding: 12
            rightPadding: 12
            selectByMouse: true
            Material.accent: Theme.primary
            background: null
            onTextChanged: if (bodyEditor.sourceMode && text !== field.body) field.edited(text)
            onCursorPositionChanged: field.cursorMoved()
        }
    }

    SpellMenu {
        id: spellMenu
        canCut: richField.selectedText.length > 0
        canCopy: canCut
        onReplaceChosen: (start, end, text) => spellHighlighter.replaceWord(start, end, text)
        onCutChosen: richField.cut()
        onCopyChosen: richField.copy()
        onPasteChosen: bodyEditor.paste()
        onSelectAllChosen: richField.selectAll()
        onClosed: richField.forceActiveFocus()
    }

    LinkPopup {
        id: linkPopup
        editor: bodyEditor
        returnFocusTo: richField
    }
}
