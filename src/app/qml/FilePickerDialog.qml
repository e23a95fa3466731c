import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmor

// The program's own file dialog: the folder's path with a way up, its entries (folders first),
// and the choice's count with "İptal" and "Seç". Ctrl+click adds or removes a file, Shift+click a
// run; Space does as Ctrl+click, Enter opens a folder or takes the file.
ColumnLayout {
    id: content
    required property FilePickerDialog screen
    spacing: 12

    Text {
        text: "Dosya Seç"
        color: Theme.text
        font.pixelSize: 20
        font.bold: true
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 8
        BarButton {
            iconName: "arrow_upward"
            tip: "Üst klasör"
            enabled: content.screen.canGoUp
            onClicked: content.screen.goUp()
        }
        Text {
            Layout.fillWidth: true
            text: content.screen.folder
            textFormat: Text.PlainText
            color: Theme.mutedText
            font.pixelSize: Theme.smallSize
            elide: Text.ElideMiddle
        }
    }

    ListView {
        id: entryList
        objectName: "fileEntries"
        Layout.fillWidth: true
        Layout.preferredHeight: Math.max(160, Math.min(420, (content.Window.height > 0 ? content.Window.height : 600) - 280))
        clip: true
        model: content.screen.entries
        Accessible.role: Accessible.List
        Accessible.name: "Dosyalar"
        ScrollBar.vertical: ScrollBar {}
        // The folder's first entry takes the keyboard's focus, so arrows and Space work at once.
        focus: true
        keyNavigationEnabled: true

        delegate: Rectangle {
            id: row
            required property int index
            required property string name
            required property bool isFolder
            required property string detail
            required property bool selected
            required property string accessibleName
            width: ListView.view.width
            height: 40
            radius: 6
            color: selected ? Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.3)
                            : area.containsMouse ? Theme.fieldFill : "transparent"
            border.width: activeFocus ? 2 : 0
            border.color: Theme.primary
            activeFocusOnTab: true
            focus: ListView.isCurrentItem

            Accessible.role: Accessible.ListItem
            Accessible.name: accessibleName
            Accessible.selectable: !isFolder
            Accessible.selected: selected
            Accessible.focusable: true
            Accessible.onPressAction: content.screen.activate(index)
            Accessible.onToggleAction: content.screen.choose(index, Qt.ControlModifier)

            Keys.onSpacePressed: content.screen.choose(index, Qt.ControlModifier)
            Keys.onReturnPressed: content.screen.activate(index)
            Keys.onEnterPressed: content.screen.activate(index)

            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 8
                anchors.rightMargin: 12
                spacing: 10
                Icon {
                    name: row.isFolder ? "folder" : row.selected ? "check_box" : "insert_drive_file"
                    color: row.isFolder ? Theme.warning : Theme.primary
                    size: 20
                }
                Text {
                    Layout.fillWidth: true
                    text: row.name
                    textFormat: Text.PlainText
                    color: Theme.text
                    font.pixelSize: Theme.bodySize - 1
                    elide: Text.ElideMiddle
                }
                Text {
                    text: row.detail
                    color: Theme.dimText
                    font.pixelSize: Theme.smallSize
                }
            }

            MouseArea {
                id: area
                anchors.fill: parent
                hoverEnabled: true
                onClicked: mouse => {
                    entryList.currentIndex = row.index
                    content.screen.choose(row.index, mouse.modifiers)
                }
                onDoubleClicked: content.screen.activate(row.index)
            }
        }
    }

    Text {
        Layout.fillWidth: true
        visible: entryList.count === 0
        text: "Bu klasörde seçilebilecek dosya yok"
        color: Theme.dimText
        font.pixelSize: Theme.smallSize
    }

    RowLayout {
        Layout.fillWidth: true
        Text {
            Layout.fillWidth: true
            text: content.screen.selectionText
            color: Theme.mutedText
            font.pixelSize: Theme.smallSize
        }
        VTextButton { text: "İptal"; textColor: Theme.mutedText; onClicked: content.screen.cancel() }
        VButton {
            text: "Seç"
            enabled: content.screen.selectedCount > 0
            onClicked: content.screen.accept()
        }
    }
}
