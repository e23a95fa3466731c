import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmor

// One note: the read-only view, or the edit form.
Page {
    id: root
    required property NoteDetailScreen screen
    background: Rectangle { color: Theme.screenBackground }

    header: TitleBar {
        title: "Geri Dön"
        onBack: root.screen.requestLeave()

        BarButton {
            visible: !root.screen.isEditing
            iconName: "print"
            tip: "Yazdır (Ctrl+P)"
            onClicked: root.printNote()
        }
        BarButton {
            visible: !root.screen.isEditing
            enabled: !exportActions.busy
            iconName: "picture_as_pdf"
            tip: "PDF olarak dışa aktar"
            onClicked: root.exportAs("pdf")
        }
        BarButton {
            id: exportButton
            visible: !root.screen.isEditing
            enabled: !exportActions.busy
            iconName: "ios_share"
            tip: "Dışa aktar"
            onClicked: exportMenu.open()
            Menu {
                id: exportMenu
                y: exportButton.height
                MenuItem { text: "PDF olarak dışa aktar"; onTriggered: root.exportAs("pdf") }
                MenuItem { text: "HTML olarak dışa aktar"; onTriggered: root.exportAs("html") }
                MenuItem { text: "Düz metin olarak dışa aktar"; onTriggered: root.exportAs("txt") }
            }
        }
        BarButton {
            visible: !root.screen.isEditing
            iconName: "edit"
            tip: "Düzenle"
            onClicked: root.screen._startEditing()
        }
        BarButton {
            visible: root.screen.isEditing
            // The icon font has no outlined pin: an unpinned note shows the pin faded.
            iconName: "push_pin"
            iconColor: root.screen.isPinned ? Theme.text : Qt.rgba(Theme.text.r, Theme.text.g, Theme.text.b, 0.45)
            tip: root.screen.isPinned ? "Sabitlemeyi Kaldır" : "Sabitle"
            onClicked: root.screen._togglePin()
        }
        BarButton {
            visible: root.screen.isEditing
            enabled: !root.screen.isBusy
            iconName: "save"
            tip: "Kaydet"
            shortcuts: ["Ctrl+S"]
            onClicked: root.screen._saveNote()
            BusyIndicator {
                anchors.centerIn: parent
                width: 24
                height: 24
                visible: root.screen.isBusy
                running: visible
                Material.accent: Theme.text
            }
            contentItem: Item {
                implicitWidth: 24
                implicitHeight: 24
                Icon { anchors.centerIn: parent; name: "save"; visible: !root.screen.isBusy }
            }
        }
    }

    // The edit form opens with the cursor in the body.
    Connections {
        target: root.screen
        function onIsEditingChanged() {
            if (root.screen.isEditing)
                editForm.startTyping()
        }
    }

    footer: TransferBar {
        progress: root.screen.download
    }

    // Files are added in the edit form, where the file dialog is.
    FileDropArea {
        anchors.fill: parent
        enabled: root.screen.isEditing
        onFilesDropped: urls => root.screen._dropFiles(urls)
    }

    Flickable {
        id: scroll
        anchors.fill: parent
        contentWidth: width
        contentHeight: card.height + 32
        clip: true
        ScrollBar.vertical: ScrollBar {}

        Rectangle {
            id: card
            objectName: "noteCard"
            x: (scroll.width - width) / 2
            y: 16
            width: Math.min(PlatformHelper.contentWidth, scroll.width - 32)
            height: (root.screen.isEditing ? editForm.implicitHeight : view.implicitHeight) + 40
            radius: Theme.cardRadius
            color: Theme.surface

            Loader {
                id: view
                anchors.fill: parent
                anchors.margins: 20
                active: !root.screen.isEditing
                visible: active
                sourceComponent: noteView
            }
            NoteEditForm {
                id: editForm
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.margins: 20
                visible: root.screen.isEditing
                screen: root.screen
            }
        }
    }

    // Print and export: the note as the view shows it, in dark colours on white.
    function printNote() { exportActions.printNote(NoteExporter.partsOfScreen(root.screen)) }
    function exportAs(kind) { exportActions.exportNote(kind, NoteExporter.partsOfScreen(root.screen)) }
    NoteExportActions { id: exportActions }
    Shortcut {
        sequences: [StandardKey.Print]
        enabled: root.visible
        onActivated: root.printNote()
    }

    // Find over the body (Ctrl+F), and replace in the edit form (Ctrl+H).
    FindBar {
        id: findBar
        objectName: "findBar"
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 12
        width: Math.min(implicitWidth, parent.width - 24)
        z: 2
        target: root.screen.isEditing ? editForm.bodyTextArea : (view.item ? view.item.bodyItem : null)
        canReplace: root.screen.isEditing
        onMatchShown: (start, end) => {
            const rect = target.positionToRectangle(start)
            const at = target.mapToItem(scroll.contentItem, rect.x, rect.y)
            if (at.y < scroll.contentY + findBar.height + 24 || at.y + rect.height > scroll.contentY + scroll.height)
                scroll.contentY = Math.max(0, Math.min(at.y - scroll.height / 3, scroll.contentHeight - scroll.height))
        }
        onClosed: if (root.screen.isEditing) editForm.bodyTextArea.forceActiveFocus()
    }
    Shortcut {
        sequences: [StandardKey.Find]
        enabled: root.visible
        onActivated: findBar.open(false)
    }
    Shortcut {
        sequences: ["Ctrl+H"]
        enabled: root.visible && root.screen.isEditing
        onActivated: findBar.open(true)
    }

    Component {
        id: noteView
        ColumnLayout {
            readonly property Item bodyItem: bodyView
            spacing: 16

            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                Text {
                    Layout.maximumWidth: parent.width - 32
                    text: root.screen.noteTitle
                    textFormat: Text.PlainText
                    color: Theme.text
                    font.pixelSize: 24
                    font.weight: Font.Bold
                    wrapMode: Text.Wrap
                }
                Icon {
                    visible: root.screen.notePinned
                    name: "push_pin"
                    color: Theme.warning
                }
                Item { Layout.fillWidth: true }
            }

            Flow {
                Layout.fillWidth: true
                spacing: 8
                visible: root.screen.hasCategoryChip || root.screen.noteTags.length > 0
                Chip {
                    visible: root.screen.hasCategoryChip
                    text: root.screen.categoryChipName
                    iconName: "folder"
                    textColor: root.screen.categoryChipColor
                    fillColor: Qt.rgba(textColor.r, textColor.g, textColor.b, 0.2)
                    borderColor: Qt.rgba(textColor.r, textColor.g, textColor.b, 0.5)
                }
                Repeater {
                    model: root.screen.noteTags
                    Chip {
                        required property string modelData
                        text: modelData
                        borderColor: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.5)
                    }
                }
            }

            Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Theme.border }

            // Selectable, so that find can show its matches.
            TextEdit {
                id: bodyView
                objectName: "noteBody"
                Layout.fillWidth: true
                // Read once per change of the note: the body is sanitised on every read.
                readonly property var view: root.screen.content
                readonly property string format: view.format
                text: view.text
                // Rich text is sanitised: it loads nothing, and a link leads nowhere.
                textFormat: format === "html" ? TextEdit.RichText : TextEdit.PlainText
                color: format === "empty" ? Theme.mutedText : Theme.text
                font.italic: format === "empty"
                font.pixelSize: 16
                wrapMode: TextEdit.Wrap
                readOnly: true
                selectByMouse: true
                persistentSelection: true
                selectionColor: Theme.primary
                activeFocusOnPress: false
                Accessible.role: Accessible.StaticText
                Accessible.name: "İçerik"
                // Plain text at the view's line height; rich text brings its own.
                onTextChanged: if (format === "plain") LineSpacing.apply(textDocument, 1.5)
                Component.onCompleted: if (format === "plain") LineSpacing.apply(textDocument, 1.5)
            }

            Rectangle {
                Layout.fillWidth: true
                visible: root.screen.attachmentRows.length > 0
                implicitHeight: 1
                color: Theme.border
            }
            Text {
                visible: root.screen.attachmentRows.length > 0
                text: "Dosyalar"
                color: Theme.text
                font.pixelSize: 18
                font.weight: Font.Bold
            }
            Repeater {
                model: root.screen.attachmentRows
                ColumnLayout {
                    required property var modelData
                    required property int index
                    Layout.fillWidth: true
                    spacing: 8
                    Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Theme.border; visible: index > 0 }
                    AttachmentRow {
                        Layout.fillWidth: true
                        file: modelData
                        onDownloadClicked: root.screen._downloadAttachmentAt(index)
                    }
                }
            }
        }
    }
}
