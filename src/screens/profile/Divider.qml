import QtQuick
import QtQuick.Layouts
import Velmor

// The thin line between two rows of a card.
Rectangle {
    Layout.fillWidth: true
    implicitHeight: 1
    color: Theme.border
}
