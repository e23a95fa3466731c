#pragma once

#include "api/Json.h"
#include "app/AppContext.h"
#include "app/ConfirmDialog.h"
#include "app/Screen.h"

#include <QStringList>

class Navigator;

// "Hata" with the failure's text and one red "Tamam".
ConfirmDialog* newPaymentErrorDialog(const QString& text);
// Opens it over `opener` while that is shown; a click outside closes it.
void openPaymentErrorDialog(Navigator& navigator, Screen* opener, const QString& text);

// What to transfer where for a recorded payment: each value selectable, the ones the user must
// type elsewhere with a copy button. Hands back Choice::PendingPayments for "Bekleyen Ödemeler" and
// Choice::Done for "Tamam".
class PaymentDetailsDialog : public Screen {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the payment dialog")
    Q_PROPERTY(QString title MEMBER m_title CONSTANT)
    Q_PROPERTY(QString icon MEMBER m_icon CONSTANT)
    Q_PROPERTY(QString heading MEMBER m_heading CONSTANT)
    // One map per value: label, value, copyable.
    Q_PROPERTY(QVariantList fields READ fields CONSTANT)
    Q_PROPERTY(QString amountLine MEMBER m_amountLine CONSTANT)
    Q_PROPERTY(QString instructions MEMBER m_instructions CONSTANT)
    Q_PROPERTY(QStringList notes MEMBER m_notes CONSTANT)
public:
    enum class Choice { PendingPayments, Done };
    Q_ENUM(Choice)

    // The bank transfer's details as the service returned them.
    static PaymentDetailsDialog* forBankTransfer(const AppContext& context, const Json& details);
    // A Bitcoin transfer recorded as pending: the address to send to and the amount.
    static PaymentDetailsDialog* forBitcoin(const AppContext& context, const Json& details,
                                            const QString& address);

    QUrl qmlSource() const override;
    QString title() const { return m_title; }
    QVariantList fields() const;
    // Each value after its label, as shown.
    QStringList lines() const;
    QString address() const { return m_address; }
    // A button of the dialog: closes it handing back the choice.
    Q_INVOKABLE void choose(PaymentDetailsDialog::Choice choice)
    {
        requestClose(QVariant::fromValue(choice));
    }
    // Puts the value of the field at `index` on the clipboard and says so.
    Q_INVOKABLE void _copy(int index);
    QString amountLine() const { return m_amountLine; }
    QString instructions() const { return m_instructions; }
    QStringList notes() const { return m_notes; }

private:
    struct Field {
        QString label;
        QString value;
        bool copyable = false;
    };
    explicit PaymentDetailsDialog(const AppContext& context) : m_context(context) {}

    AppContext m_context;
    QString m_title;
    QString m_icon;
    QString m_heading;
    QList<Field> m_fields;
    QString m_address;
    QString m_amountLine;
    QString m_instructions;
    QStringList m_notes;
};

// The state of one payment as the service reports it. Hands back true for "Tamam".
class PaymentStatusDialog : public Screen {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the pending payments")
    Q_PROPERTY(QString planLine MEMBER m_planLine CONSTANT)
    Q_PROPERTY(QString amountLine MEMBER m_amountLine CONSTANT)
    Q_PROPERTY(QString statusLine MEMBER m_statusLine CONSTANT)
    Q_PROPERTY(QString message MEMBER m_message CONSTANT)
    Q_PROPERTY(bool hasAdminNotes READ hasAdminNotes CONSTANT)
    Q_PROPERTY(QString adminNotes MEMBER m_adminNotes CONSTANT)
    Q_PROPERTY(QString notice MEMBER m_notice CONSTANT)
public:
    explicit PaymentStatusDialog(const Json& details, QObject* parent = nullptr);
    QUrl qmlSource() const override;
    QString planLine() const { return m_planLine; }
    QString amountLine() const { return m_amountLine; }
    QString statusLine() const { return m_statusLine; }
    QString message() const { return m_message; }
    bool hasAdminNotes() const { return m_hasAdminNotes; }
    QString adminNotes() const { return m_adminNotes; }
    // A warning under the state (a payment no longer needed); empty for none.
    QString notice() const { return m_notice; }
    void setNotice(const QString& text) { m_notice = text; }

private:
    QString m_planLine;
    QString m_amountLine;
    QString m_statusLine;
    QString m_message;
    bool m_hasAdminNotes = false;
    QString m_adminNotes;
    QString m_notice;
};
