import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmor

// In the place of a list that is empty because its load failed: what went wrong, and "Tekrar Dene",
// which runs the screen's load again. Never the list's own "nothing here yet" text: nothing is known
// of it. It goes when the failure clears.
ColumnLayout {
    id: failedState
    required property LoadFailure failure
    // How wide the failure's text may run before it wraps.
    property real textWidth: 420
    spacing: 12

    Icon {
        Layout.alignment: Qt.AlignHCenter
        name: "cloud_off"
        size: 80
        color: Theme.dimText
    }
    Text {
        Layout.alignment: Qt.AlignHCenter
        Layout.maximumWidth: failedState.textWidth
        text: failedState.failure.text
        textFormat: Text.PlainText
        color: Theme.mutedText
        font.pixelSize: 18
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
    }
    IconTextButton {
        Layout.alignment: Qt.AlignHCenter
        Layout.topMargin: 4
        visible: failedState.failure.retryOffered
        iconName: "refresh"
        text: failedState.failure.retryText
        onClicked: failedState.failure.retry()
    }
}
