#include "PaymentDialogs.h"

#include "app/Navigator.h"
#include "app/Palette.h"
#include "screens/notes/NoteRecords.h"

namespace {

// A value the service always sends; a dash stands in when it did not.
QString shown(const Json& record, const char* key)
{
    return notes::fieldText(record, key, QStringLiteral("-"));
}

} // namespace

ConfirmDialog* newPaymentErrorDialog(const QString& text)
{
    ConfirmDialog::Texts texts{QStringLiteral("Hata"),  palette::text, text, QString(),
                               QStringLiteral("Tamam"), palette::error};
    texts.textColor = palette::text;
    texts.titleIcon = QStringLiteral("error");
    texts.titleIconColor = palette::error;
    return new ConfirmDialog(texts);
}

void openPaymentErrorDialog(Navigator& navigator, Screen* opener, const QString& text)
{
    if (opener->isShown())
        navigator.showDialog(newPaymentErrorDialog(text), true, opener);
}

PaymentDetailsDialog* PaymentDetailsDialog::forBankTransfer(const Json& details)
{
    auto* dialog = new PaymentDetailsDialog;
    dialog->m_title = QStringLiteral("IBAN Ödeme Bilgileri");
    dialog->m_icon = QStringLiteral("account_balance");
    dialog->m_heading = QStringLiteral("Havale/EFT Bilgileri:");
    dialog->m_lines = {QStringLiteral("IBAN: ") + shown(details, "iban"),
                       QStringLiteral("Banka: ") + shown(details, "bank_name"),
                       QStringLiteral("Hesap Sahibi: ") + shown(details, "account_holder")};
    dialog->m_amountLine = QStringLiteral("Tutar: ₺") + shown(details, "amount");
    dialog->m_instructions =
        notes::fieldText(details, "payment_instructions",
                         QStringLiteral("Lütfen açıklama kısmına kullanıcı adınızı yazınız."));
    dialog->m_notes = {
        QStringLiteral("• Havale/EFT işleminizi yaptıktan sonra admin onayı beklemeniz gerekmektedir."),
        QStringLiteral("• Onay süreci genellikle 1-24 saat içerisinde tamamlanır."),
        QStringLiteral("• Ödeme durumunuzu \"Bekleyen Ödemeler\" bölümünden takip edebilirsiniz.")};
    return dialog;
}

PaymentDetailsDialog* PaymentDetailsDialog::forBitcoin(const Json& details, const QString& address)
{
    auto* dialog = new PaymentDetailsDialog;
    dialog->m_title = QStringLiteral("Bitcoin Ödeme Bilgileri");
    dialog->m_icon = QStringLiteral("schedule");
    dialog->m_heading = QStringLiteral("Bitcoin Transfer Bilgileri:");
    dialog->m_lines = {QStringLiteral("Ödeme No: ") + shown(details, "payment_id")};
    dialog->m_address = address;
    dialog->m_amountLine = QStringLiteral("Tutar: ₺") + shown(details, "amount");
    dialog->m_instructions = notes::fieldText(details, "payment_instructions",
                                              QStringLiteral("Lütfen ödeme numaranızı not alınız."));
    dialog->m_notes = {
        QStringLiteral("• Tutarın Bitcoin karşılığını yukarıdaki adrese gönderin."),
        QStringLiteral(
            "• Planınız, transfer onaylandığında etkinleşir; ödemeniz o zamana kadar onay bekler."),
        QStringLiteral("• Ödeme durumunuzu \"Bekleyen Ödemeler\" bölümünden takip edebilirsiniz.")};
    return dialog;
}

QUrl PaymentDetailsDialog::qmlSource() const
{
    return QUrl(QStringLiteral("qrc:/Velmor/PaymentDetailsDialog.qml"));
}

PaymentStatusDialog::PaymentStatusDialog(const Json& details, QObject* parent)
    : Screen(parent), m_planLine(QStringLiteral("Plan: ") + shown(details, "plan_name")),
      m_amountLine(QStringLiteral("Tutar: ₺") + shown(details, "amount")),
      m_statusLine(QStringLiteral("Durum: ") + shown(details, "status_text")),
      m_message(notes::fieldText(details, "message"))
{
    const Json* adminNotes = json::member(details, "admin_notes");
    m_hasAdminNotes = adminNotes && !adminNotes->is_null();
    if (m_hasAdminNotes)
        m_adminNotes = notes::textForm(*adminNotes);
}

QUrl PaymentStatusDialog::qmlSource() const
{
    return QUrl(QStringLiteral("qrc:/Velmor/PaymentStatusDialog.qml"));
}
