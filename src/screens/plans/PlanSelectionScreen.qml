import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmor

Page {
    id: root
    required property PlanSelectionScreen screen
    background: Rectangle { color: Theme.screenBackground }

    header: TitleBar {
        title: root.screen.heading
        backVisible: root.screen.canGoBack
        onBack: root.screen._close()
    }

    Flickable {
        id: scroll
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 48
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            x: (scroll.width - width) / 2
            y: 24
            objectName: "content"
            width: Math.min(1200, scroll.width - 48)
            spacing: 16

            Text {
                Layout.fillWidth: true
                text: "Hoş geldin " + root.screen.username + "!"
                textFormat: Text.PlainText
                color: Theme.text
                font.pixelSize: Theme.titleSize
                font.weight: Font.Bold
                wrapMode: Text.Wrap
            }
            Text {
                Layout.fillWidth: true
                text: "Devam etmek için bir plan seçin:"
                color: Theme.mutedText
                font.pixelSize: Theme.bodySize
                wrapMode: Text.Wrap
            }
            BusyIndicator {
                Layout.alignment: Qt.AlignHCenter
                visible: root.screen.isLoading
                running: root.screen.isLoading
                Material.accent: Theme.primary
            }
            Text {
                Layout.fillWidth: true
                visible: !root.screen.isLoading && root.screen.loadFailed
                text: "Planlar yüklenemedi!"
                color: Theme.error
                font.pixelSize: Theme.bodySize
                horizontalAlignment: Text.AlignHCenter
            }
            VTextButton {
                Layout.alignment: Qt.AlignHCenter
                visible: !root.screen.isLoading && root.screen.loadFailed
                text: "Tekrar Dene"
                onClicked: root.screen._loadPlans()
            }
            Repeater {
                model: root.screen.isLoading ? [] : root.screen.planCards
                delegate: PlanCard {
                    required property var modelData
                    required property int index
                    Layout.fillWidth: true
                    name: modelData.name
                    priceText: modelData.priceText
                    recommended: modelData.recommended
                    features: modelData.features
                    enabled: !root.screen.isProcessing
                    onTapped: root.screen._selectPlanAt(index)
                }
            }
        }
    }
}
