import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmor

// A new note: category, tags, files, the AI helpers and the body.
Page {
    id: root
    required property CreateNoteScreen screen
    background: Rectangle { color: Theme.screenBackground }

    component FormLabel: Text {
        color: Theme.text
        font.pixelSize: 15
        font.weight: Font.Bold
    }
    component Box: Rectangle {
        default property alias content: boxColumn.data
        Layout.fillWidth: true
        implicitHeight: boxColumn.implicitHeight + 32
        radius: Theme.fieldRadius
        color: Theme.surface
        border.color: Theme.border
        ColumnLayout {
            id: boxColumn
            anchors.fill: parent
            anchors.margins: 16
            spacing: 10
        }
    }

    header: TitleBar {
        title: root.screen.heading
        onBack: root.screen.requestLeave()

        BarButton {
            enabled: !root.screen.isBusy
            iconName: "save"
            tip: "Kaydet"
            shortcuts: ["Ctrl+S"]
            onClicked: root.screen._createNote()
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

    // The screen opens with the cursor in the body.
    StackView.onActivated: {
        bodyField.focusBody()
        // Once laid out, where the body really stands.
        Qt.callLater(() => focusFollower.follow(Window.activeFocusItem))
    }

    FileDropArea {
        anchors.fill: parent
        onFilesDropped: urls => root.screen.files._dropFiles(urls)
    }

    Flickable {
        id: scroll
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 32
        clip: true
        ScrollBar.vertical: ScrollBar {}
        // The body (where the screen opens with the cursor) and every control reached by Tab are
        // scrolled into view, also in the smallest window.
        FocusFollower {
            id: focusFollower
            flickable: scroll
        }

        ColumnLayout {
            id: column
            x: (scroll.width - width) / 2
            y: 16
            objectName: "content"
            width: Math.min(PlatformHelper.contentWidth, scroll.width - 32)
            spacing: 14

            FormLabel { visible: root.screen.categoryOptions.length > 0; text: "Kategori" }
            CategoryComboBox {
                Layout.fillWidth: true
                visible: root.screen.categoryOptions.length > 0
                noneText: "Kategori yok"
                dotSize: 16
                options: root.screen.categoryOptions
                selectedIndex: root.screen.selectedCategoryIndex
                onChosen: index => root.screen._selectCategory(index)
            }

            FormLabel { text: "Etiketler" }
            Flow {
                Layout.fillWidth: true
                visible: root.screen.selectedTags.length > 0
                spacing: 8
                Repeater {
                    model: root.screen.selectedTags
                    RemovableTagChip {
                        required property string modelData
                        tag: modelData
                        borderOpacity: 1
                        onRemoveClicked: root.screen._removeTag(modelData)
                    }
                }
            }
            Text {
                visible: root.screen.popularTagChips.length > 0
                text: "Popüler Etiketler:"
                color: Theme.mutedText
                font.pixelSize: 13
            }
            Flow {
                Layout.fillWidth: true
                visible: root.screen.popularTagChips.length > 0
                spacing: 8
                Repeater {
                    model: root.screen.popularTagChips
                    Chip {
                        required property string modelData
                        required property int index
                        text: modelData
                        interactive: true
                        fontSize: 12
                        textColor: Theme.mutedText
                        fillColor: Theme.fieldFill
                        borderColor: Theme.border
                        onClicked: root.screen._addPopularTag(index)
                    }
                }
            }
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 52
                radius: Theme.fieldRadius
                color: Theme.surface
                border.color: tagField.activeFocus ? Theme.primary : Theme.border
                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: 12
                    anchors.rightMargin: 4
                    TextField {
                        id: tagField
                        Layout.fillWidth: true
                        text: root.screen.tagInput
                        placeholderText: "Yeni etiket ekle..."
                        Accessible.name: "Yeni etiket ekle"
                        background: null
                        color: Theme.text
                        selectByMouse: true
                        Material.accent: Theme.primary
                        onTextChanged: root.screen.tagInput = text
                        onAccepted: root.screen._submitTagInput()
                    }
                    ToolButton {
                        Accessible.name: "Etiket Ekle"
                        contentItem: Icon { name: "add_circle"; color: Theme.primary }
                        onClicked: root.screen._submitTagInput()
                    }
                }
            }

            CreateNoteFilesBox {
                Layout.fillWidth: true
                files: root.screen.files
                limitHint: root.screen.limitHint
            }

            Box {
                RowLayout {
                    spacing: 8
                    Icon { name: "auto_awesome"; color: Theme.warning }
                    FormLabel { text: "Yapay Zeka Özellikleri" }
                }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 12
                    IconTextButton {
                        Layout.fillWidth: true
                        text: "🪄 Özette"
                        iconName: "summarize"
                        enabled: root.screen.canUseAi
                        fillColor: enabled ? Theme.violet : Theme.border
                        onClicked: root.screen._generateSummary()
                    }
                    IconTextButton {
                        Layout.fillWidth: true
                        text: "🏷️ Etiket Öner"
                        iconName: "label"
                        enabled: root.screen.canUseAi
                        fillColor: enabled ? Theme.success : Theme.border
                        onClicked: root.screen._generateTags()
                    }
                }
            }

            FormattedBodyField {
                id: bodyField
                Layout.fillWidth: true
                // Fifteen lines high, fewer in a low window, so that the body and its tool bar fit in
                // view together; longer text scrolls inside.
                visibleLines: Math.max(6, Math.min(15, Math.floor((scroll.height - 150) / 30)))
                fillColor: Theme.surface
                body: root.screen.bodyText
                onEdited: text => root.screen.bodyText = text
            }
        }
    }
}
