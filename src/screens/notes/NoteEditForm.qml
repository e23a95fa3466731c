import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmor

// The edit form of a note: title, category, tags, files and body.
ColumnLayout {
    id: form
    required property NoteDetailScreen screen
    // The body's text area shown (find searches it).
    readonly property Item bodyTextArea: bodyField.activeTextArea
    spacing: 14

    // The edit form opens with the cursor at the end of the body.
    function startTyping() {
        bodyField.focusBody()
        bodyField.textArea.cursorPosition = bodyField.textArea.length
    }

    component FormLabel: Text {
        color: Theme.text
        font.pixelSize: 15
        font.weight: Font.Bold
    }

    // Whether the changes are saved: quiet, above the fields, so that one can tell when closing is safe.
    RowLayout {
        Layout.fillWidth: true
        spacing: 6
        Icon {
            name: form.screen.saveStateIcon
            color: form.screen.saveStateColor
            size: 16
        }
        Text {
            objectName: "saveState"
            Layout.fillWidth: true
            text: form.screen.saveStateText
            textFormat: Text.PlainText
            color: form.screen.saveStateColor
            font.pixelSize: 12
            elide: Text.ElideRight
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }

    TextField {
        id: titleField
        Layout.fillWidth: true
        text: form.screen.titleText
        placeholderText: "Not başlığı..."
        Accessible.name: "Not başlığı"
        color: Theme.text
        font.pixelSize: 18
        font.weight: Font.DemiBold
        background: null
        selectByMouse: true
        Material.accent: Theme.primary
        onTextChanged: form.screen.titleText = text
        onCursorPositionChanged: form.screen._onTextChanged()
        onSelectedTextChanged: form.screen._onTextChanged()
        SpellUnderlines { field: titleField }
    }
    Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Theme.border }

    FormLabel { text: "Kategori" }
    CategoryComboBox {
        Layout.fillWidth: true
        // A list that could not be loaded offers no choice: the note keeps the category it has.
        enabled: !form.screen.categoriesUnavailable
        noneText: form.screen.categoriesUnavailable ? "Kategoriler yüklenemedi; notun kategorisi korunuyor" : "Kategori seçin"
        options: form.screen.categoryOptions
        selectedIndex: form.screen.selectedCategoryIndex
        onChosen: index => form.screen._selectCategory(index)
    }

    FormLabel { text: "Etiketler" }
    RowLayout {
        Layout.fillWidth: true
        TextField {
            id: tagField
            Layout.fillWidth: true
            text: form.screen.tagInput
            placeholderText: "Etiket ekle..."
            Accessible.name: "Etiket ekle"
            color: Theme.text
            selectByMouse: true
            Material.accent: Theme.primary
            onTextChanged: form.screen.tagInput = text
            onAccepted: form.screen._addTag(text.trim())
        }
        ToolButton {
            Accessible.name: "Etiket Ekle"
            contentItem: Icon { name: "add"; color: Theme.primary }
            onClicked: form.screen._addTag(tagField.text.trim())
        }
    }
    Flow {
        Layout.fillWidth: true
        visible: form.screen.tagList.length > 0
        spacing: 8
        Repeater {
            model: form.screen.tagList
            RemovableTagChip {
                required property string modelData
                tag: modelData
                onRemoveClicked: form.screen._removeTag(modelData)
            }
        }
    }

    RowLayout {
        Layout.fillWidth: true
        FormLabel { Layout.fillWidth: true; text: "Dosyalar" }
        BusyIndicator {
            visible: form.screen.isUploading
            running: visible
            implicitWidth: 28
            implicitHeight: 28
        }
        IconTextButton {
            visible: !form.screen.isUploading
            text: "Dosya Ekle"
            iconName: "attach_file"
            onClicked: form.screen._pickAndUploadFile()
        }
    }
    TransferBar {
        Layout.fillWidth: true
        progress: form.screen.upload
        label: "Yükleme"
    }
    Repeater {
        model: form.screen.attachmentRows
        ColumnLayout {
            required property var modelData
            required property int index
            Layout.fillWidth: true
            spacing: 8
            Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Theme.border; visible: index > 0 }
            AttachmentRow {
                Layout.fillWidth: true
                file: modelData
                editing: true
                onRemoveClicked: form.screen._deleteAttachmentAt(index)
            }
        }
    }
    Rectangle {
        Layout.fillWidth: true
        visible: form.screen.attachmentRows.length === 0
        implicitHeight: 56
        radius: 8
        color: "transparent"
        border.color: Theme.border
        Text {
            anchors.centerIn: parent
            text: "Henüz dosya eklenmemiş"
            color: Theme.mutedText
            font.italic: true
        }
    }

    FormLabel { text: "İçerik" }
    FormattedBodyField {
        id: bodyField
        Layout.fillWidth: true
        // Ten lines high; longer text scrolls inside.
        visibleLines: 10
        body: form.screen.bodyText
        onEdited: text => form.screen.bodyText = text
        onCursorMoved: form.screen._onTextChanged()
    }
}
