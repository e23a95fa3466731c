import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmor

// The payment dialog: three method cards and the panel of the chosen method.
ColumnLayout {
    id: content
    required property PaymentFormDialog screen
    readonly property bool fillsWindowWidth: true
    spacing: 12

    component MethodCard: ItemDelegate {
        id: methodCard
        required property string method
        required property string title
        required property string subtitle
        property string iconName
        property string glyph
        readonly property bool selected: content.screen.selectedMethod === method
        Layout.fillWidth: true
        padding: 14
        Accessible.name: title
        onClicked: content.screen.selectedMethod = method
        background: Rectangle {
            radius: 12
            color: methodCard.selected ? Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.15) : Theme.fieldFill
            border.width: methodCard.selected ? 2 : 1
            border.color: methodCard.selected ? Theme.primary : Theme.border
        }
        contentItem: RowLayout {
            spacing: 12
            Icon {
                visible: methodCard.iconName.length > 0
                name: methodCard.iconName
                size: 28
                color: methodCard.selected ? Theme.primary : Theme.mutedText
            }
            Text {
                visible: methodCard.glyph.length > 0
                text: methodCard.glyph
                font.pixelSize: 26
                font.weight: Font.Bold
                color: methodCard.selected ? Theme.primary : Theme.mutedText
                horizontalAlignment: Text.AlignHCenter
                Layout.preferredWidth: 28
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Text {
                    Layout.fillWidth: true
                    text: methodCard.title
                    color: methodCard.selected ? Theme.text : Theme.mutedText
                    font.pixelSize: Theme.bodySize
                    font.weight: Font.DemiBold
                }
                Text {
                    Layout.fillWidth: true
                    text: methodCard.subtitle
                    color: Theme.mutedText
                    font.pixelSize: Theme.smallSize
                }
            }
            Icon {
                visible: methodCard.selected
                name: "check_circle"
                color: Theme.primary
            }
        }
    }

    component BillingField: ColumnLayout {
        id: billing
        required property string label
        required property string iconName
        property alias text: billingInput.text
        signal edited(string text)
        Layout.fillWidth: true
        spacing: 4
        Text {
            text: billing.label
            color: Theme.mutedText
            font.pixelSize: Theme.smallSize
            Accessible.ignored: true
        }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 48
            radius: Theme.fieldRadius
            color: Theme.fieldFill
            border.width: billingInput.activeFocus ? 2 : 1
            border.color: billingInput.activeFocus ? Theme.primary : Theme.fieldFill
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 12
                anchors.rightMargin: 12
                Icon {
                    name: billing.iconName
                    color: Theme.mutedText
                }
                TextField {
                    id: billingInput
                    Layout.fillWidth: true
                    background: null
                    color: Theme.text
                    selectByMouse: true
                    Accessible.name: billing.label
                    onTextEdited: billing.edited(text)
                }
            }
        }
    }

    RowLayout {
        Layout.fillWidth: true
        Text {
            Layout.fillWidth: true
            text: "Ödeme Seçenekleri"
            color: Theme.text
            font.pixelSize: 20
            font.weight: Font.Bold
        }
        ToolButton {
            Accessible.name: "Kapat"
            contentItem: Icon { name: "close" }
            onClicked: content.screen.requestClose()
        }
    }

    // What is being paid for, before any method is chosen.
    Text {
        Layout.fillWidth: true
        text: content.screen.planSummary
        textFormat: Text.PlainText
        color: Theme.primary
        font.pixelSize: Theme.bodySize
        font.weight: Font.DemiBold
        wrapMode: Text.Wrap
    }

    Text {
        id: notice
        Layout.fillWidth: true
        visible: content.screen.notice.length > 0
        text: content.screen.notice
        textFormat: Text.PlainText
        color: Theme.warning
        font.pixelSize: Theme.bodySize - 1
        wrapMode: Text.Wrap
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    Flickable {
        id: scroll
        Layout.fillWidth: true
        Layout.preferredHeight: Math.max(300, Math.min(panel.implicitHeight,
                                                       Window.height * 0.85 - 140 - (notice.visible ? notice.height + content.spacing : 0)))
        contentWidth: width
        contentHeight: panel.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: panel
            width: scroll.width
            spacing: 12

            Text {
                text: "Ödeme Yöntemi Seçin"
                color: Theme.text
                font.pixelSize: Theme.bodySize
                font.weight: Font.DemiBold
            }
            MethodCard { method: "paytr"; title: "Kredi Kartı"; subtitle: "PayTR ile güvenli ödeme"; iconName: "credit_card" }
            MethodCard {
                method: "btc"
                title: "Bitcoin"
                subtitle: content.screen.bitcoinAvailable ? "Kripto para ile ödeme" : "Şu anda kullanılamıyor"
                glyph: "₿"
            }
            MethodCard { method: "iban"; title: "Banka Havalesi"; subtitle: "IBAN ile ödeme"; iconName: "account_balance" }

            // Card payment
            ColumnLayout {
                Layout.fillWidth: true
                visible: content.screen.selectedMethod === "paytr"
                spacing: 10
                Text {
                    text: "Fatura Bilgileri"
                    color: Theme.text
                    font.pixelSize: Theme.bodySize
                    font.weight: Font.DemiBold
                }
                BillingField {
                    label: "Ad Soyad"
                    iconName: "person"
                    text: content.screen.nameText
                    onEdited: (value) => content.screen.nameText = value
                }
                BillingField {
                    label: "E-posta"
                    iconName: "mail"
                    text: content.screen.emailText
                    onEdited: (value) => content.screen.emailText = value
                }
                BillingField {
                    label: "Telefon"
                    iconName: "phone"
                    text: content.screen.phoneText
                    onEdited: (value) => content.screen.phoneText = value
                }
                VButton {
                    Layout.fillWidth: true
                    text: "Kredi Kartı ile Öde"
                    busy: content.screen.isProcessing
                    onClicked: content.screen._createPaytrPayment()
                }
            }

            // Bitcoin
            ColumnLayout {
                Layout.fillWidth: true
                visible: content.screen.selectedMethod === "btc"
                spacing: 10
                RowLayout {
                    Text {
                        text: "₿"
                        color: Theme.warning
                        font.pixelSize: 22
                        font.weight: Font.Bold
                    }
                    Text {
                        text: "Bitcoin ile Ödeme"
                        color: Theme.text
                        font.pixelSize: Theme.bodySize
                        font.weight: Font.DemiBold
                    }
                }
                Text {
                    Layout.fillWidth: true
                    text: content.screen.bitcoinAvailable
                          ? "Bitcoin ile ödeme yapmak için aşağıdaki adrese ödeme gönderebilirsiniz:"
                          : "Bitcoin ile ödeme şu anda kullanılamıyor: bu uygulamada bir Bitcoin alıcı adresi tanımlı değil. Lütfen başka bir ödeme yöntemi seçin."
                    color: content.screen.bitcoinAvailable ? Theme.mutedText : Theme.warning
                    wrapMode: Text.Wrap
                }
                Text {
                    Layout.fillWidth: true
                    visible: content.screen.bitcoinIsTestAddress
                    text: "Bu bir test ağı adresidir: gerçek Bitcoin göndermeyin."
                    color: Theme.warning
                    font.weight: Font.Bold
                    wrapMode: Text.Wrap
                }
                Rectangle {
                    Layout.fillWidth: true
                    visible: content.screen.bitcoinAvailable
                    implicitHeight: address.implicitHeight + 24
                    radius: 10
                    color: Theme.fieldFill
                    TextEdit {
                        id: address
                        anchors.fill: parent
                        anchors.margins: 12
                        text: content.screen.bitcoinAddress
                        readOnly: true
                        selectByMouse: true
                        color: Theme.text
                        font.family: "monospace"
                        wrapMode: TextEdit.WrapAnywhere
                        Accessible.name: "Bitcoin adresi"
                    }
                }
                VButton {
                    Layout.fillWidth: true
                    visible: content.screen.bitcoinAvailable
                    text: "Bitcoin ile Öde"
                    busy: content.screen.isProcessing
                    onClicked: content.screen._createBtcPayment()
                }
            }

            // Bank transfer
            ColumnLayout {
                Layout.fillWidth: true
                visible: content.screen.selectedMethod === "iban"
                spacing: 10
                RowLayout {
                    Icon {
                        name: "account_balance"
                        color: Theme.success
                    }
                    Text {
                        text: "Banka Havalesi ile Ödeme"
                        color: Theme.text
                        font.pixelSize: Theme.bodySize
                        font.weight: Font.DemiBold
                    }
                }
                Text {
                    Layout.fillWidth: true
                    text: "Banka havalesi ile ödeme yapmak için aşağıdaki bilgileri kullanınız:"
                    color: Theme.mutedText
                    wrapMode: Text.Wrap
                }
                Rectangle {
                    Layout.fillWidth: true
                    implicitHeight: bankLines.implicitHeight + 24
                    radius: 10
                    color: Theme.fieldFill
                    ColumnLayout {
                        id: bankLines
                        anchors.fill: parent
                        anchors.margins: 12
                        spacing: 6
                        Text {
                            Layout.fillWidth: true
                            text: content.screen.bankLine
                            textFormat: Text.PlainText
                            color: Theme.text
                            wrapMode: Text.Wrap
                        }
                        Text {
                            Layout.fillWidth: true
                            text: content.screen.ibanLine
                            textFormat: Text.PlainText
                            color: Theme.primary
                            wrapMode: Text.WrapAnywhere
                        }
                        Text {
                            Layout.fillWidth: true
                            text: content.screen.holderLine
                            textFormat: Text.PlainText
                            color: Theme.text
                            wrapMode: Text.Wrap
                        }
                    }
                }
                VButton {
                    Layout.fillWidth: true
                    text: "Banka Havalesi ile Öde"
                    busy: content.screen.isProcessing
                    onClicked: content.screen._createIbanPayment()
                }
            }
        }
    }
}
