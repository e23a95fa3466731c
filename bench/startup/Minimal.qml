import QtQuick
import QtQuick.Controls.Material

ApplicationWindow {
    title: "Minimal"
    width: 1100
    height: 760
    visible: true
    Material.theme: Material.Dark
    Button {
        anchors.centerIn: parent
        text: "Button"
    }
}
