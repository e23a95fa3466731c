import QtQuick
import QtQuick.Controls.Material
import QtQuick.Templates as T
import QtQuick.Layouts
import Velmor

// Asks for a link's address: for the selection or the link at the cursor; with nothing selected, for
// the text of a new link too. Centred in the window, over the dialogs' dark dim.
Popup {
    id: popup
    required property NoteBodyEditor editor
    // Where the typing goes on when the popup closes.
    property Item returnFocusTo
    property string error
    property bool needsText: false
    parent: T.Overlay.overlay
    anchors.centerIn: parent
    modal: true
    focus: true
    padding: 16
    width: Math.min(420, parent ? parent.width - 48 : 420)
    background: Rectangle { objectName: "linkDialog"; radius: 12; color: Theme.surface; border.color: Theme.border }
    T.Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, Theme.dialogDim) }

    function start() {
        needsText = editor.linkNeedsText()
        textField.text = ""
        addressField.text = editor.link
        error = ""
        open()
        const first = needsText ? textField : addressField
        first.forceActiveFocus()
        addressField.selectAll()
    }
    function accept() {
        if (editor.applyLink(addressField.text, needsText ? textField.text : "")) {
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
            id: textField
            objectName: "linkText"
            visible: popup.needsText
            Layout.fillWidth: true
            placeholderText: "Bağlantı metni"
            Accessible.name: "Bağlantı metni"
            color: Theme.text
            selectByMouse: true
            Material.accent: Theme.primary
            onAccepted: addressField.forceActiveFocus()
        }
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
