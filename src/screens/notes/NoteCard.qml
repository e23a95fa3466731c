import QtQuick
import QtQuick.Controls.Material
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
    signal attachmentClicked(int attachmentIndex)
    signal actionChosen(string value)

    implicitHeight: column.implicitHeight + 40
    radius: Theme.cardRadius
    color: Theme.surface
    border.color: Theme.fieldFill
    border.width: 1

    CardShadow {
        objectName: "cardShadow"
        z: -1
        radius: card.radius
    }

    // The card itself opens the note; its controls sit above this area.
    ClickArea {
        anchors.fill: parent
        name: "Notu aç, " + card.createdText
        ringRadius: card.radius
        onActivated: card.opened()
    }

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 20
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            Icon {
                visible: card.pinned
                name: "push_pin"
                size: 18
                color: Theme.pinAccent
            }
            Item { Layout.fillWidth: true; implicitHeight: 1 }
            ToolButton {
                Layout.preferredHeight: 36
                Layout.preferredWidth: 36
                Accessible.name: "Not işlemleri"
                contentItem: Icon { name: "more_vert"; color: Theme.mutedText }
                onClicked: actionMenu.open()
                Menu {
                    id: actionMenu
                    y: parent.height
                    background: Rectangle { implicitWidth: 220; color: Theme.surface; radius: 8 }
                    component ActionItem: MenuItem {
                        id: actionItem
                        property string value
                        property string iconName
                        property color iconColor
                        implicitHeight: 48
                        Accessible.name: text
                        contentItem: RowLayout {
                            spacing: 12
                            Icon { name: actionItem.iconName; color: actionItem.iconColor; size: 20 }
                            Text { text: actionItem.text; color: Theme.text; font.pixelSize: 15 }
                        }
                        onTriggered: card.actionChosen(value)
                    }
                    ActionItem { text: "Paylaş"; value: "share"; iconName: "share"; iconColor: Theme.actionGreen }
                    ActionItem {
                        text: card.pinned ? "Sabitlemeyi Kaldır" : "Sabitle"
                        value: card.pinned ? "unpin" : "pin"
                        // The icon font has no outlined pin: a pinned note's entry shows it faded.
                        iconName: "push_pin"
                        iconColor: card.pinned ? Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.55) : Theme.primary
                    }
                    ActionItem { text: "Arşivle"; value: "archive"; iconName: "archive"; iconColor: Theme.actionOrange }
                    ActionItem { text: "Kopyala"; value: "copy"; iconName: "content_copy"; iconColor: Theme.actionGreen }
                    ActionItem { text: "Çöpe Taşı"; value: "delete"; iconName: "delete"; iconColor: Theme.actionRed }
                    MenuSeparator {}
                    ActionItem { text: "Yazdır"; value: "print"; iconName: "print"; iconColor: Theme.mutedText }
                    ActionItem { text: "PDF olarak dışa aktar"; value: "pdf"; iconName: "picture_as_pdf"; iconColor: Theme.mutedText }
                    ActionItem { text: "HTML olarak dışa aktar"; value: "html"; iconName: "code"; iconColor: Theme.mutedText }
                    ActionItem { text: "Düz metin olarak dışa aktar"; value: "txt"; iconName: "description"; iconColor: Theme.mutedText }
                }
            }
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

        AttachmentBox {
            Layout.fillWidth: true
            visible: card.hasAttachments
            count: card.attachmentCount
            rows: card.attachmentRows
            more: card.moreAttachments
            onRowClicked: index => card.attachmentClicked(index)
        }

        // Stands at the card's foot when the card is drawn taller than its contents (beside a
        // taller card of its row).
        RowLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            // Its own contents would cap its height: the room below the contents is its own.
            Layout.maximumHeight: Number.POSITIVE_INFINITY
            Chip {
                Layout.alignment: Qt.AlignLeft | Qt.AlignBottom
                visible: card.hasCategory
                text: card.categoryName
                iconName: "folder"
                textColor: card.categoryColor
                fillColor: Qt.rgba(card.categoryColor.r, card.categoryColor.g, card.categoryColor.b, 0.2)
                borderColor: Qt.rgba(card.categoryColor.r, card.categoryColor.g, card.categoryColor.b, 0.5)
            }
            Item { Layout.fillWidth: true }
            Column {
                Layout.alignment: Qt.AlignRight | Qt.AlignBottom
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
