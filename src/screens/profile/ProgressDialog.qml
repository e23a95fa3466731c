import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmor

RowLayout {
    id: content
    required property ProgressDialog screen
    spacing: 20

    BusyIndicator {
        running: true
        Material.accent: content.screen.color
    }
    Text {
        Layout.fillWidth: true
        text: content.screen.text
        color: Theme.text
        font.pixelSize: Theme.bodySize
        wrapMode: Text.Wrap
    }
}
