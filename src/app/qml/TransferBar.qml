import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmor

// A transfer under way: a bar of the bytes moved of the total, the figures and a cancel control.
// Takes no room while nothing is moving.
Rectangle {
    id: strip
    required property TransferProgress progress
    // What moves: "İndirme" or "Yükleme".
    property string label: "İndirme"
    visible: progress.active
    implicitHeight: visible ? row.implicitHeight + 12 : 0
    color: Theme.surface

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 8
        spacing: 12
        Icon { name: strip.progress.isUpload ? "upload_file" : "download"; size: 20; color: Theme.mutedText }
        ProgressBar {
            Layout.fillWidth: true
            from: 0
            to: Math.max(1, strip.progress.total)
            value: strip.progress.received
            indeterminate: strip.progress.total <= 0
            Accessible.name: strip.label + " " + strip.progress.text
        }
        Text {
            text: strip.progress.text
            color: Theme.dimText
            font.pixelSize: 12
        }
        BarButton {
            visible: strip.progress.cancellable
            iconName: "close"
            tip: strip.progress.isUpload ? "Yüklemeyi İptal Et" : "İndirmeyi İptal Et"
            onClicked: strip.progress.cancel()
        }
    }
}
