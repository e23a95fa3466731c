import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmor

// Asks for a link's address: for the selection, for the link at the cursor, or inserted as text.
Popup {
    id: popup
    required property NoteBodyEditor editor
    // Where the typing goes on when the popup closes.
    property Item returnFocusTo
    property string error
    modal: true
    focus: true
    padding: 16
    width: Math.min(420, parent ? parent.width : 420)
    background: Rectangle { radius: 12; color: Theme.surface; border.color: Theme.border }

    function start() {
        addressField.text = editor.link
        error = ""
        open()
        addressField.forceActiveFocus()
        addressField.selectAll()
    }
    function accept() {
        if (editor.applyLink(addressField.text)) {
            close()
        } else {
            error = "Geçerli bir web veya e-posta adresi girin"
        }
    }
    onClosed: if (returnFocusTo) returnFocusTo.forceActiveFocus()

    contentItem: ColumnLayout {
        spacing: 12
        Text { text: "Bağlantı"; color: Theme.text; font.pixelSize: 18; font.weight: Font.Bold }
        TextField {
            id: addressField
            Layout.fillWidth: true
            placeholderText: "https://ornek.com"
            Accessible.name: "Bağlantı adresi"
            color: Theme.text
            selectByMouse: true
            Material.accent: Theme.primary
            onAccepted: popup.accept()
        }
        Text {
            visible: popup.error.length > 0
            Layout.fillWidth: true
            text: popup.error
            color: Theme.error
            font.pixelSize: 13
            wrapMode: Text.Wrap
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            VTextButton {
                visible: popup.editor.link.length > 0
                text: "Kaldır"
                textColor: Theme.error
                onClicked: { popup.editor.removeLink(); popup.close() }
            }
            VTextButton { text: "İptal"; onClicked: popup.close() }
            VTextButton { text: "Tamam"; onClicked: popup.accept() }
        }
    }
}
