import QtQuick
import QtQuick.Layouts
import Velmor

// One note of the notes home.
Rectangle {
    id: card
    required property string contentHtml
    required property bool pinned
    required property var tags
    required property bool hasAttachments
    required property int attachmentCount
    required property var attachmentRows
    required property int moreAttachments
    required property bool hasCategory
    required property string categoryName
    required property color categoryColor
    required property string createdText
    required property string updatedText
    signal opened()
    signal attachmentClicked(string downloadUrl)

    implicitHeight: column.implicitHeight + 40
    radius: Theme.cardRadius
    color: Theme.surface
    border.color: Theme.fieldFill
    border.width: 1

    // The card itself opens the note; its controls sit above this area.
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: card.opened()
    }

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 20
        spacing: 12

        Icon {
            visible: card.pinned
            name: "push_pin"
            size: 18
            color: Theme.pinAccent
        }

        Text {
            Layout.fillWidth: true
            text: card.contentHtml
            textFormat: Text.StyledText
            color: Theme.mutedText
            font.pixelSize: 14
            lineHeight: 1.5
            wrapMode: Text.Wrap
            maximumLineCount: 3
            elide: Text.ElideRight
        }

        Flow {
            Layout.fillWidth: true
            visible: card.tags.length > 0
            spacing: 6
            Repeater {
                model: card.tags
                Chip {
                    required property string modelData
                    text: modelData
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            visible: card.hasAttachments
            implicitHeight: attachmentColumn.implicitHeight + 20
            radius: 12
            color: Theme.fieldFill
            border.color: Theme.border

            ColumnLayout {
                id: attachmentColumn
                anchors.fill: parent
                anchors.margins: 10
                spacing: 6
                RowLayout {
                    spacing: 6
                    Icon { name: "attach_file"; size: 16; color: Theme.primary }
                    Text { text: card.attachmentCount + " dosya"; color: Theme.primary; font.pixelSize: 13 }
                }
                Repeater {
                    model: card.attachmentRows
                    RowLayout {
                        id: attachmentRow
                        required property var modelData
                        Layout.fillWidth: true
                        spacing: 8
                        Icon { name: attachmentRow.modelData.icon; size: 16; color: Theme.primary }
                        Text {
                            Layout.fillWidth: true
                            text: attachmentRow.modelData.name
                            textFormat: Text.PlainText
                            color: Theme.primary
                            font.pixelSize: 13
                            font.underline: true
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            Accessible.role: Accessible.Link
                            Accessible.name: attachmentRow.modelData.name
                            MouseArea {
                                anchors.fill: parent
                                cursorShape: Qt.PointingHandCursor
                                onClicked: {
                                    if (attachmentRow.modelData.downloadUrl.length > 0)
                                        card.attachmentClicked(attachmentRow.modelData.downloadUrl)
                                }
                            }
                        }
                        Text { text: attachmentRow.modelData.size; color: Theme.dimText; font.pixelSize: 12 }
                    }
                }
                Text {
                    visible: card.moreAttachments > 0
                    text: "+" + card.moreAttachments + " dosya daha..."
                    color: Theme.dimText
                    font.pixelSize: 11
                    font.italic: true
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Chip {
                visible: card.hasCategory
                text: card.categoryName
                iconName: "folder"
                textColor: card.categoryColor
                fillColor: Qt.rgba(card.categoryColor.r, card.categoryColor.g, card.categoryColor.b, 0.2)
                borderColor: Qt.rgba(card.categoryColor.r, card.categoryColor.g, card.categoryColor.b, 0.5)
            }
            Item { Layout.fillWidth: true }
            Column {
                Text { anchors.right: parent.right; text: card.createdText; color: Theme.dimText; font.pixelSize: 12 }
                Text {
                    anchors.right: parent.right
                    visible: card.updatedText.length > 0
                    text: card.updatedText
                    color: Theme.dimText
                    font.pixelSize: 12
                }
            }
        }
    }
}
