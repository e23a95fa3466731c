import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmor

ColumnLayout {
    id: content
    required property ShareDialog screen
    spacing: 14

    Text { text: "Not Paylaş"; color: Theme.text; font.pixelSize: 20; font.bold: true }
    Text {
        Layout.fillWidth: true
        text: "Not başarıyla paylaşıma açıldı. Link panoya kopyalanacak:"
        color: Theme.mutedText
        wrapMode: Text.Wrap
    }
    Rectangle {
        Layout.fillWidth: true
        implicitHeight: linkText.implicitHeight + 20
        radius: 8
        color: Theme.fieldFill
        border.color: Theme.primary
        TextEdit {
            id: linkText
            anchors.fill: parent
            anchors.margins: 10
            text: content.screen.link
            textFormat: TextEdit.PlainText
            readOnly: true
            selectByMouse: true
            color: Theme.text
            wrapMode: TextEdit.WrapAnywhere
            Accessible.name: "Paylaşım linki"
        }
    }
    Rectangle {
        Layout.fillWidth: true
        implicitHeight: info.implicitHeight + 20
        radius: 8
        color: Theme.infoBox
        ColumnLayout {
            id: info
            anchors.fill: parent
            anchors.margins: 10
            spacing: 4
            Icon { Layout.alignment: Qt.AlignHCenter; name: "info"; color: Theme.actionOrange }
            Text {
                Layout.fillWidth: true
                text: "Bu basit paylaşım linki süresiz ve şifresizdir."
                color: Theme.actionOrange
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }
            Text {
                Layout.fillWidth: true
                text: "Detaylı paylaşım seçenekleri için web panelini kullanın."
                color: Theme.mutedText
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }
        }
    }
    RowLayout {
        Layout.alignment: Qt.AlignRight
        VTextButton { text: "İptal"; textColor: Theme.mutedText; onClicked: content.screen.requestClose() }
        VButton { text: "Kopyala ve Kapat"; implicitHeight: 44; onClicked: content.screen.copyAndClose() }
    }
}
