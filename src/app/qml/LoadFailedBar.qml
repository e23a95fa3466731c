import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmor

// Above a list that stays as the user last saw it because a newer load failed: what went wrong,
// and "Tekrar Dene", which runs the screen's load again. It goes when the failure clears.
Rectangle {
    id: failedBar
    required property LoadFailure failure
    implicitHeight: row.implicitHeight + 16
    radius: 8
    color: Theme.surface
    border.color: Theme.border

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: 8
        anchors.leftMargin: 12
        spacing: 12

        Icon {
            name: "cloud_off"
            size: 20
            color: Theme.mutedText
        }
        Text {
            Layout.fillWidth: true
            text: failedBar.failure.text
            textFormat: Text.PlainText
            color: Theme.mutedText
            font.pixelSize: Theme.bodySize
            wrapMode: Text.Wrap
        }
        IconTextButton {
            visible: failedBar.failure.retryOffered
            iconName: "refresh"
            text: failedBar.failure.retryText
            onClicked: failedBar.failure.retry()
        }
    }
}
