import QtQuick
import QtQuick.Controls.Material
import QtQuick.Dialogs
import Velmor

// Printing and export of a note, from its view's bar or its card's menu: the desktop's print dialog,
// or a file the user chooses, written as PDF, HTML or plain text. The result goes to the message line.
Item {
    id: actions
    readonly property bool busy: exporter.busy
    // The note being exported while the file dialog is open (NoteExporter's parts).
    property var parts: ({})

    function printNote(noteParts) {
        if (!exporter.print(noteParts))
            tell("Bu ortamda yazdırma penceresi açılamıyor", Theme.error)
    }
    function exportNote(kind, noteParts) {
        parts = noteParts
        dialog.kind = kind
        dialog.currentFolder = NoteExporter.folderOf(NoteExporter.suggestedFile(noteParts.title, kind))
        dialog.selectedFile = NoteExporter.suggestedFile(noteParts.title, kind)
        dialog.open()
    }
    function tell(text, colour) {
        const window = ApplicationWindow.window
        if (window && window.messageLine)
            window.messageLine.show(text, colour)
    }

    NoteExporter {
        id: exporter
        onFinished: (ok, message) => actions.tell(message, ok ? Theme.success : Theme.error)
    }
    FileDialog {
        id: dialog
        property string kind: "pdf"
        title: kind === "pdf" ? "PDF olarak dışa aktar" : "Dışa aktar"
        fileMode: FileDialog.SaveFile
        defaultSuffix: kind
        nameFilters: kind === "pdf" ? ["PDF (*.pdf)"] : kind === "html" ? ["HTML (*.html *.htm)"] : ["Düz metin (*.txt)"]
        onAccepted: exporter.exportTo(selectedFile, kind, actions.parts)
    }
}
