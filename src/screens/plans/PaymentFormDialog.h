#pragma once

#include "api/Json.h"
#include "app/AppContext.h"
#include "app/Screen.h"

#include <functional>
#include <optional>

struct HttpResponse;
class PaymentDetailsDialog;

// Pays for a paid plan by card, bank transfer or Bitcoin. It never talks to a gateway or a bank:
// it asks the service to record the payment and reports the outcome to the plan selection.
class PaymentFormDialog : public Screen {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the plan selection")
    Q_PROPERTY(
        QString selectedMethod READ selectedMethod WRITE setSelectedMethod NOTIFY selectedMethodChanged)
    Q_PROPERTY(bool isProcessing READ isProcessing NOTIFY isProcessingChanged)
    Q_PROPERTY(QString nameText MEMBER m_nameText NOTIFY fieldsChanged)
    Q_PROPERTY(QString emailText MEMBER m_emailText NOTIFY fieldsChanged)
    Q_PROPERTY(QString phoneText MEMBER m_phoneText NOTIFY fieldsChanged)
    Q_PROPERTY(QString bankLine READ bankLine NOTIFY ibanSettingsChanged)
    Q_PROPERTY(QString ibanLine READ ibanLine NOTIFY ibanSettingsChanged)
    Q_PROPERTY(QString holderLine READ holderLine NOTIFY ibanSettingsChanged)
    Q_PROPERTY(QString bitcoinAddress READ bitcoinAddress CONSTANT)
    Q_PROPERTY(bool bitcoinAvailable READ bitcoinAvailable CONSTANT)
    Q_PROPERTY(bool bitcoinIsTestAddress READ bitcoinIsTestAddress CONSTANT)
    Q_PROPERTY(QString planSummary READ planSummary CONSTANT)
    Q_PROPERTY(QString notice READ notice CONSTANT)
public:
    struct BillingFields {
        QString name;
        QString email;
        QString phone;
    };
    struct Payment {
        qint64 planId = 0;
        qint64 userId = 0;
        Json planRecord;
        // The paid plan that already runs for the account, named in its pending payments.
        std::optional<QString> runningPlan{};
    };
    using OnSuccess = std::function<void(Screen* dialog)>;
    using OnError = std::function<void(Screen* dialog, const QString& text)>;
    // A transfer was recorded and waits for approval; the text says so and how to follow it.
    using OnPending = std::function<void(Screen* dialog, const QString& text)>;

    PaymentFormDialog(const AppContext& context, Payment payment, OnSuccess onPaymentSuccess,
                      OnError onPaymentError, OnPending onPaymentPending, QObject* parent = nullptr);
    QUrl qmlSource() const override;

    QString selectedMethod() const { return m_selectedMethod; }
    void setSelectedMethod(const QString& method);
    bool isProcessing() const { return m_isProcessing; }
    void setFields(const QString& name, const QString& email, const QString& phone);
    BillingFields fields() const { return {m_nameText, m_emailText, m_phoneText}; }
    // A warning shown above the methods (a plan that already runs); empty for none.
    QString notice() const { return m_notice; }
    void setNotice(const QString& text) { m_notice = text; }
    const Json& ibanSettings() const { return m_ibanSettings; }
    QString bankLine() const;
    QString ibanLine() const;
    QString holderLine() const;
    static QString bitcoinAddress();
    // Without a configured receiving address Bitcoin cannot be paid.
    static bool bitcoinAvailable() { return !bitcoinAddress().isEmpty(); }
    // An address of a Bitcoin test network, where no real money moves.
    static bool bitcoinIsTestAddress();
    // The chosen plan and its monthly amount, named before the user pays.
    QString planSummary() const;
    // What the user is told once a transfer has been recorded ("iban" or "btc").
    static QString pendingMessage(const QString& method, const Json& details);

    Q_INVOKABLE void _loadIbanSettings();
    Q_INVOKABLE void _createPaytrPayment();
    Q_INVOKABLE void _createIbanPayment();
    Q_INVOKABLE void _createBtcPayment();
    Q_INVOKABLE void _showPendingPayments();
    void _showErrorDialog(const QString& text);
    void _showIbanPaymentDetails(const Json& details);
    void _showBtcPaymentDetails(const Json& details);

signals:
    void selectedMethodChanged();
    void isProcessingChanged();
    void fieldsChanged();
    void ibanSettingsChanged();
    // The service recorded a transfer for this user: the user may now leave the plan choice.
    void pendingPaymentRecorded();

protected:
    void onFirstShown() override;

private:
    void setProcessing(bool value);
    void showDetails(PaymentDetailsDialog* details, const QString& pendingText);
    QString settingOr(const char* key, const QString& loading) const;
    void onIbanSettingsAnswer(const HttpResponse& response);
    void onPaytrAnswer(const HttpResponse& response);
    // Records a bank transfer or a Bitcoin transfer as a pending payment.
    void createPendingPayment(const char* method, std::function<void(const Json&)> onCreated);
    void onPendingPaymentAnswer(const HttpResponse& response,
                                const std::function<void(const Json&)>& onCreated);

    AppContext m_context;
    const Payment m_payment;
    OnSuccess m_onPaymentSuccess;
    OnError m_onPaymentError;
    OnPending m_onPaymentPending;
    QString m_selectedMethod = QStringLiteral("paytr");
    bool m_isProcessing = false;
    QString m_nameText;
    QString m_emailText;
    QString m_phoneText;
    Json m_ibanSettings = Json::object();
    QString m_notice;
};
