import QtQuick
import Velmor

// The logo image; a gradient box with a document icon stands in when it cannot be loaded.
Item {
    id: logo
    property int radius: 20
    property int iconSize: 56
    property url source: "qrc:/Velmor/assets/images/logo.png"
    implicitWidth: 100
    implicitHeight: 100

    // The picture is read once the window has shown a frame with the logo's place in it: a screen's
    // first frame does not share the processor with decoding it. Until then the place stays empty.
    property bool started: false
    Connections {
        target: logo.Window.window
        enabled: !logo.started
        function onFrameSwapped() { logo.started = true }
    }

    Image {
        id: image
        anchors.fill: parent
        source: logo.started ? logo.source : ""
        fillMode: Image.PreserveAspectFit
        smooth: true
        // Decoded off the interface thread: the first frame does not wait for it.
        asynchronous: true
        visible: status === Image.Ready
    }

    Rectangle {
        anchors.fill: parent
        visible: image.status === Image.Error || (image.status === Image.Null && logo.started)
        radius: logo.radius
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: Theme.primary }
            GradientStop { position: 1; color: Theme.gradientEnd }
        }
        Icon {
            anchors.centerIn: parent
            name: "description"
            size: logo.iconSize
        }
    }
}
