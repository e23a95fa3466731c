import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmor

// One note of the archive or the trash. The card itself does not react to taps; its buttons do.
Rectangle {
    id: card
    required property string title
    required property string contentHtml
    required property string dateText
    required property bool hasId
    required property bool hasAttachments
    required property int attachmentCount
    required property var attachmentRows
    required property int moreAttachments
    property string iconName
    property color iconColor
    property bool attachmentsLinked: true
    property var buttons: []
    signal buttonClicked(int action)
    signal attachmentClicked(int attachmentIndex)

    implicitHeight: column.implicitHeight + 40
    radius: Theme.cardRadius
    color: Theme.surface
    border.color: Theme.fieldFill
    border.width: 1

    CardShadow {
        z: -1
        radius: card.radius
    }

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 20
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            Icon {
                Layout.alignment: Qt.AlignTop
                name: card.iconName
                color: card.iconColor
                size: 24
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 4
                Text {
                    Layout.fillWidth: true
                    text: card.title
                    textFormat: Text.PlainText
                    color: Theme.text
                    font.pixelSize: 16
                    font.weight: Font.DemiBold
                    elide: Text.ElideRight
                }
                Text {
                    Layout.fillWidth: true
                    visible: card.contentHtml.length > 0
                    text: card.contentHtml
                    textFormat: Text.StyledText
                    color: Theme.mutedText
                    font.pixelSize: 14
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
                Text {
                    text: card.dateText
                    color: Theme.dimText
                    font.pixelSize: 12
                }
            }
        }

        AttachmentBox {
            Layout.fillWidth: true
            visible: card.hasAttachments
            count: card.attachmentCount
            rows: card.attachmentRows
            more: card.moreAttachments
            linked: card.attachmentsLinked
            onRowClicked: index => card.attachmentClicked(index)
        }

        // The buttons stand at the card's foot when the card is drawn taller than its contents.
        RowLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            // Its own contents would cap its height: the room below the contents is its own.
            Layout.maximumHeight: Number.POSITIVE_INFINITY
            spacing: 8
            Repeater {
                model: card.buttons
                IconTextButton {
                    required property var modelData
                    Layout.alignment: Qt.AlignBottom
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    enabled: card.hasId
                    text: modelData.text
                    iconName: modelData.icon
                    fillColor: modelData.color
                    onClicked: card.buttonClicked(modelData.action)
                }
            }
        }
    }
}
