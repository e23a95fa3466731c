import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmor

ColumnLayout {
    id: content
    required property SearchDialog screen
    spacing: 16

    Text {
        text: content.screen.title
        color: Theme.text
        font.pixelSize: 20
        font.bold: true
    }
    TextField {
        Layout.fillWidth: true
        text: content.screen.text
        placeholderText: content.screen.hint
        color: Theme.text
        selectByMouse: true
        Accessible.name: content.screen.title
        onTextEdited: content.screen.setText(text)
        // The dialog opens with the cursor here.
        focus: true
    }
    RowLayout {
        Layout.alignment: Qt.AlignRight
        VTextButton { text: "Temizle"; textColor: Theme.mutedText; onClicked: content.screen.clear() }
        VTextButton { text: "Kapat"; onClicked: content.screen.requestClose() }
    }
}
