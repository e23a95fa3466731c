import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmor

// The files of a new note: the choose button, the plan's limits, the chosen files and the
// upload's progress.
Rectangle {
    id: box
    required property NoteFileChoice files
    required property string limitHint
    implicitHeight: boxColumn.implicitHeight + 32
    radius: Theme.fieldRadius
    color: Theme.surface
    border.color: Theme.border

    ColumnLayout {
        id: boxColumn
        anchors.fill: parent
        anchors.margins: 16
        spacing: 10

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Icon { name: "attach_file"; color: Theme.primary }
            Text {
                Layout.fillWidth: true
                text: "Dosya Ekle"
                color: Theme.text
                font.pixelSize: 15
                font.weight: Font.Bold
            }
            BusyIndicator {
                visible: box.files.isReading
                running: visible
                implicitWidth: 28
                implicitHeight: 28
            }
            IconTextButton {
                text: "Dosya Seç"
                iconName: "upload_file"
                enabled: !box.files.isReading
                onClicked: box.files._pickFiles()
            }
        }
        Text {
            Layout.fillWidth: true
            text: box.limitHint
            color: Theme.mutedText
            font.pixelSize: 12
            wrapMode: Text.Wrap
        }
        Repeater {
            model: box.files.fileRows
            AttachmentRow {
                required property var modelData
                required property int index
                Layout.fillWidth: true
                file: modelData
                editing: true
                onRemoveClicked: box.files._removeFile(index)
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            visible: box.files.isUploading
            spacing: 6
            RowLayout {
                Layout.fillWidth: true
                spacing: 10
                BusyIndicator { running: box.files.isUploading; implicitWidth: 24; implicitHeight: 24 }
                Text { text: "Dosyalar yükleniyor..."; color: Theme.mutedText; font.pixelSize: 13 }
                Text { text: box.files.uploadProgressText; color: Theme.dimText; font.pixelSize: 12 }
                Item { Layout.fillWidth: true }
                BarButton {
                    objectName: "cancelUploadButton"
                    iconName: "close"
                    tip: "Yüklemeyi İptal Et"
                    onClicked: box.files._cancelUpload()
                }
            }
            ProgressBar {
                Layout.fillWidth: true
                from: 0
                to: Math.max(1, box.files.uploadTotal)
                value: box.files.uploadSent
                indeterminate: box.files.uploadTotal <= 0
                Material.accent: Theme.primary
                Accessible.name: "Yükleme"
            }
        }
    }
}
