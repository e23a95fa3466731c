import QtQuick
import QtQuick.Controls.Material
import Velmor

// The misspelled words of a one-line field, underlined as the note body's are, with the field's
// context menu. The word at the cursor is judged once the cursor leaves it.
Item {
    id: marks
    required property TextField field
    anchors.fill: field

    readonly property var ranges: {
        Spelling.revision
        return Spelling.misspelledRanges(field.text, field.activeFocus ? field.cursorPosition : -1)
    }

    Repeater {
        model: marks.ranges
        Rectangle {
            required property var modelData
            objectName: "spellMark"
            readonly property rect first: marks.field.positionToRectangle(modelData.start)
            readonly property rect last: marks.field.positionToRectangle(modelData.end)
            x: first.x
            y: first.y + first.height - 2
            width: last.x - first.x
            height: 2
            radius: 1
            color: Theme.error
            visible: x >= 0 && x + width <= marks.width
        }
    }

    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: eventPoint => {
            const position = marks.field.positionAt(eventPoint.position.x, eventPoint.position.y)
            if (marks.field.selectedText.length === 0)
                marks.field.cursorPosition = position
            menu.show(marks, eventPoint.position.x, eventPoint.position.y,
                      Spelling.wordAt(marks.field.text, position))
        }
    }
    SpellMenu {
        id: menu
        canCut: marks.field.selectedText.length > 0
        canCopy: canCut
        onReplaceChosen: (start, end, text) => {
            marks.field.remove(start, end)
            marks.field.insert(start, text)
        }
        onCutChosen: marks.field.cut()
        onCopyChosen: marks.field.copy()
        onPasteChosen: marks.field.paste()
        onSelectAllChosen: marks.field.selectAll()
    }
}
