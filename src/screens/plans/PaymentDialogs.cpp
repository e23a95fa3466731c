/*
 * Prepares the content of the payment dialogs from the service's JSON record, as finished Turkish
 * texts. Two factory methods fill the same PaymentDetailsDialog for a bank transfer or for
 * Bitcoin, and its fields(), lines() and _copy() then work from the one m_fields list, whichever
 * factory filled it. PaymentStatusDialog builds its lines once, in the constructor. Values missing
 * from the record are replaced by a dash or a default sentence, so a dialog can still open on an
 * incomplete record.
 */
#include "PaymentDialogs.h"

#include "app/DesktopServices.h"
#include "app/MessageLine.h"
#include "app/Navigator.h"
#include "base/Palette.h"
#include "model/NoteRecords.h"

namespace {

// A value the service always sends; a dash stands in when it did not.
QString shown(const Json& record, const char* key)
{
    return notes::fieldText(record, key, QStringLiteral("-"));
}

} // namespace

// The dialog is created without a parent, so the caller has to hand it on, as
// openPaymentErrorDialog() does with showDialog().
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
    // An answer may come after the user has left the opener; then no dialog is made, and the error
    // doesn't appear over another screen.
    if (opener->isShown())
        navigator.showDialog(newPaymentErrorDialog(text), true, opener);
}

PaymentDetailsDialog* PaymentDetailsDialog::forBankTransfer(const AppContext& context, const Json& details)
{
    auto* dialog = new PaymentDetailsDialog(context);
    dialog->m_title = QStringLiteral("IBAN Ödeme Bilgileri");
    dialog->m_icon = QStringLiteral("account_balance");
    dialog->m_heading = QStringLiteral("Havale/EFT Bilgileri:");
    // The last value of an entry says whether it may be copied. The bank's name is the one here
    // that may not. The order matters too, since _copy() gets an entry's place in this list.
    dialog->m_fields = {{QStringLiteral("IBAN"), shown(details, "iban"), true},
                        {QStringLiteral("Banka"), shown(details, "bank_name"), false},
                        {QStringLiteral("Hesap Sahibi"), shown(details, "account_holder"), true},
                        {QStringLiteral("Ödeme No"), shown(details, "payment_id"), true}};
    // Without an amount this reads "Tutar: ₺-".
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

// The address comes from the caller, not from the details. It is stored twice: as a field to show
// and copy, and in m_address by itself.
PaymentDetailsDialog* PaymentDetailsDialog::forBitcoin(const AppContext& context, const Json& details,
                                                       const QString& address)
{
    auto* dialog = new PaymentDetailsDialog(context);
    dialog->m_title = QStringLiteral("Bitcoin Ödeme Bilgileri");
    dialog->m_icon = QStringLiteral("schedule");
    dialog->m_heading = QStringLiteral("Bitcoin Transfer Bilgileri:");
    dialog->m_fields = {{QStringLiteral("Ödeme No"), shown(details, "payment_id"), true},
                        {QStringLiteral("Bitcoin Adresi"), address, true}};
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

// Turns the fields into maps for QML, which reads them by these key names; renaming a key means
// changing the QML along with it. The order of m_fields is kept, so a position in this list is a
// valid index for _copy().
QVariantList PaymentDetailsDialog::fields() const
{
    QVariantList list;
    for (const Field& field : m_fields)
        list.append(QVariantMap{{QStringLiteral("label"), field.label},
                                {QStringLiteral("value"), field.value},
                                {QStringLiteral("copyable"), field.copyable}});
    return list;
}

QStringList PaymentDetailsDialog::lines() const
{
    QStringList list;
    for (const Field& field : m_fields)
        list.append(field.label + QStringLiteral(": ") + field.value);
    return list;
}

// Copies the bare value, without its label, and names the label in the message. An index out of
// range or a field not marked copyable does nothing: after forBankTransfer(), index 0 copies the
// IBAN, while index 1, the bank, is ignored.
void PaymentDetailsDialog::_copy(int index)
{
    if (index < 0 || index >= m_fields.size() || !m_fields[index].copyable)
        return;
    m_context.desktop->setClipboardText(m_fields[index].value);
    m_context.messages->show(m_fields[index].label + QStringLiteral(" panoya kopyalandı."), palette::success);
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
    // Missing and null both mean no notes. An empty string still counts as notes, because the test
    // is for presence and not for content.
    m_hasAdminNotes = adminNotes && !adminNotes->is_null();
    // Needed before the dereference, as the pointer is null when the key is missing.
    if (m_hasAdminNotes)
        m_adminNotes = notes::textForm(*adminNotes);
}

QUrl PaymentStatusDialog::qmlSource() const
{
    return QUrl(QStringLiteral("qrc:/Velmor/PaymentStatusDialog.qml"));
}
