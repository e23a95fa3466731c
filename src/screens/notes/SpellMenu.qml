import QtQuick
import QtQuick.Controls.Material
import Velmor

// A text field's context menu: for a misspelled word its suggestions, "Sözlüğe Ekle" and "Yoksay",
// then the clipboard's actions.
Menu {
    id: menu
    objectName: "spellMenu"
    // {start, end, word, misspelled} of the word under the click, or empty.
    property var word: ({})
    property var suggestions: []
    property bool canCut: false
    property bool canCopy: false
    readonly property bool misspelled: word.misspelled === true
    signal replaceChosen(int start, int end, string text)
    signal cutChosen()
    signal copyChosen()
    signal pasteChosen()
    signal selectAllChosen()

    // Opens at a point of `item` for the word found there.
    function show(item, x, y, found) {
        word = found || ({})
        suggestions = misspelled ? Spelling.suggestions(word.word) : []
        popup(item, x, y)
    }

    background: Rectangle { implicitWidth: 220; color: Theme.surface; radius: 8; border.color: Theme.border }
    // A desktop's context menu: rows of a compact height, so that it fits beside the word.
    component Entry: MenuItem { implicitHeight: 36 }

    Instantiator {
        model: menu.suggestions
        delegate: Entry {
            required property string modelData
            text: modelData
            font.weight: Font.DemiBold
            onTriggered: menu.replaceChosen(menu.word.start, menu.word.end, modelData)
        }
        onObjectAdded: (index, object) => menu.insertItem(index, object)
        onObjectRemoved: (index, object) => menu.removeItem(object)
    }
    Entry {
        text: "Öneri yok"
        enabled: false
        visible: menu.misspelled && menu.suggestions.length === 0
        height: visible ? implicitHeight : 0
    }
    Entry {
        text: "Sözlüğe Ekle"
        visible: menu.misspelled
        height: visible ? implicitHeight : 0
        onTriggered: Spelling.addToDictionary(menu.word.word)
    }
    Entry {
        text: "Yoksay"
        visible: menu.misspelled
        height: visible ? implicitHeight : 0
        onTriggered: Spelling.ignore(menu.word.word)
    }
    MenuSeparator {
        visible: menu.misspelled
        height: visible ? implicitHeight : 0
    }
    Entry { text: "Kes"; enabled: menu.canCut; onTriggered: menu.cutChosen() }
    Entry { text: "Kopyala"; enabled: menu.canCopy; onTriggered: menu.copyChosen() }
    Entry { text: "Yapıştır"; onTriggered: menu.pasteChosen() }
    Entry { text: "Tümünü Seç"; onTriggered: menu.selectAllChosen() }
}
