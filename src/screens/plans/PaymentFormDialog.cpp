/*
 * Gathers the payer's data, asks the service to record a payment and passes the outcome to the
 * callbacks given at construction. Card payments report success or failure straight to those
 * callbacks. Bank and Bitcoin transfers share createPendingPayment, whose answer opens a details
 * dialog; the button pressed there leads to the pending list or to the pending callback. The bank
 * details load on their own when the dialog is first shown. One flag, m_isProcessing, covers all
 * three methods, so a second payment cannot start while one awaits its answer.
 */
#include "PaymentFormDialog.h"

#include "PaymentDialogs.h"
#include "PendingPaymentsDialog.h"
#include "api/ReadError.h"
#include "api/Requests.h"
#include "app/MessageLine.h"
#include "app/Navigator.h"
#include "base/Logging.h"
#include "model/NoteRecords.h"
#include "model/PlanRecords.h"

#include <QDebug>

// All three callbacks must be set: they are called without a check, and an empty std::function
// throws when called.
PaymentFormDialog::PaymentFormDialog(const AppContext& context, Payment payment, OnSuccess onPaymentSuccess,
                                     OnError onPaymentError, OnPending onPaymentPending, QObject* parent)
    : Screen(parent), m_context(context), m_payment(std::move(payment)),
      m_onPaymentSuccess(std::move(onPaymentSuccess)), m_onPaymentError(std::move(onPaymentError)),
      m_onPaymentPending(std::move(onPaymentPending))
{
}

QUrl PaymentFormDialog::qmlSource() const
{
    return QUrl(QStringLiteral("qrc:/Velmor/PaymentFormDialog.qml"));
}

void PaymentFormDialog::onFirstShown()
{
    _loadIbanSettings();
}

void PaymentFormDialog::setSelectedMethod(const QString& method)
{
    // An unchanged value emits nothing, so bindings on the property are not run again for no
    // reason.
    if (method == m_selectedMethod)
        return;
    m_selectedMethod = method;
    emit selectedMethodChanged();
}

void PaymentFormDialog::setProcessing(bool value)
{
    if (value == m_isProcessing)
        return;
    m_isProcessing = value;
    emit isProcessingChanged();
}

void PaymentFormDialog::setFields(const QString& name, const QString& email, const QString& phone)
{
    // The three properties share one signal, so all are stored before it goes out and no listener
    // sees a mix of old and new values.
    m_nameText = name;
    m_emailText = email;
    m_phoneText = phone;
    emit fieldsChanged();
}

QString PaymentFormDialog::bitcoinAddress()
{
    return ApiConfig::bitcoinAddress();
}

bool PaymentFormDialog::bitcoinIsTestAddress()
{
    // Bech32 addresses may be written all in capitals, hence the lower case: "TB1Q..." becomes
    // "tb1q..." and counts as a test address, while "bc1q..." matches neither prefix.
    const QString address = bitcoinAddress().toLower();
    return address.startsWith(QLatin1String("tb1")) || address.startsWith(QLatin1String("bcrt1"));
}

QString PaymentFormDialog::planSummary() const
{
    // Both values go in through one arg() call, so a "%2" inside a plan's name stays text and is
    // not replaced by the amount.
    return QStringLiteral("%1 · Tutar: %2/ay")
        .arg(notes::fieldText(m_payment.planRecord, "name", QStringLiteral("Bilinmeyen Plan")),
             plans::amountText(plans::planPrice(m_payment.planRecord)));
}

QString PaymentFormDialog::pendingMessage(const QString& method, const Json& details)
{
    const QString kind =
        method == QLatin1String("btc") ? QStringLiteral("Bitcoin") : QStringLiteral("Havale/EFT");
    QString text = kind + QStringLiteral(" ödeme talebiniz kaydedildi ve onay bekliyor");
    // The payment number is added only when it is a JSON string; a missing or numeric one leaves
    // the sentence without the brackets.
    const Json* id = json::member(details, "payment_id");
    if (id && id->is_string())
        text += QStringLiteral(" (ödeme no: ") + notes::textForm(*id) + QLatin1Char(')');
    return text + QStringLiteral(". Onaylandığında planınız etkinleşir; durumunu Profil sayfasındaki plan "
                                 "kartından takip edebilirsiniz.");
}

QString PaymentFormDialog::settingOr(const char* key, const QString& loading) const
{
    // The settings start as an empty object, so the loading text shows until an answer fills in
    // the key.
    return notes::fieldText(m_ibanSettings, key, loading);
}

QString PaymentFormDialog::bankLine() const
{
    return QStringLiteral("Banka: ") + settingOr("bank_name", QStringLiteral("Banka bilgisi yükleniyor..."));
}

QString PaymentFormDialog::ibanLine() const
{
    return QStringLiteral("IBAN: ") + settingOr("iban_number", QStringLiteral("IBAN bilgisi yükleniyor..."));
}

QString PaymentFormDialog::holderLine() const
{
    return QStringLiteral("Hesap Sahibi: ") +
           settingOr("account_holder", QStringLiteral("Hesap sahibi bilgisi yükleniyor..."));
}

void PaymentFormDialog::_loadIbanSettings()
{
    Json body = Json::object();
    body["action"] = "get_iban_settings";
    HttpRequest request =
        api::request("POST", api::url(ApiConfig::serverOrigin(), QStringLiteral("/admin/api.php")),
                     ApiConfig::jsonHeader(), body);
    request.storesNothing = true; // a read, though a POST
    m_context.http->send(request, this,
                         [this](const HttpResponse& response) { onIbanSettingsAnswer(response); });
}

void PaymentFormDialog::onIbanSettingsAnswer(const HttpResponse& response)
{
    try {
        // A transport failure is thrown so that it ends in the same handler as an unreadable body:
        // both replace the loading texts with "not available" ones.
        if (response.failed())
            throw ReadError::failure(response.transportError);
        const Json body = api::parseBody(response);
        if (!json::requireBool(body, "success"))
            return; // a refusal leaves the loading texts in place
        const Json* settings = json::member(body, "settings");
        // A null "settings" is treated like a missing one, as an empty object; a list or a string
        // there is an error.
        if (settings && !settings->is_null() && !settings->is_object())
            throw ReadError(QStringLiteral("type '%1' is not a subtype of type 'Map' ('settings')")
                                .arg(QString::fromLatin1(settings->type_name())));
        m_ibanSettings = settings && settings->is_object() ? *settings : Json::object();
    } catch (const ReadError& error) {
        qCDebug(lcPlans).noquote() << "Error loading bank details:" << error.description();
        m_ibanSettings = Json{{"bank_name", "Banka bilgisi mevcut değil"},
                              {"iban_number", "IBAN mevcut değil"},
                              {"account_holder", "Hesap sahibi mevcut değil"}};
    }
    emit ibanSettingsChanged();
}

void PaymentFormDialog::_createPaytrPayment()
{
    // A second press while a request is under way is dropped here, before anything is read or
    // sent.
    if (m_isProcessing)
        return;
    // Trimmed copies are checked and sent, so a name of blanks alone counts as empty; the form's
    // own text stays as typed. The check comes before setProcessing(true), so a refused form is
    // not left locked.
    const QString name = m_nameText.trimmed();
    const QString email = m_emailText.trimmed();
    const QString phone = m_phoneText.trimmed();
    if (name.isEmpty() || email.isEmpty() || phone.isEmpty()) {
        m_onPaymentError(this, QStringLiteral("Lütfen tüm alanları doldurun"));
        return;
    }
    setProcessing(true);
    Json body = Json::object();
    body["plan_id"] = m_payment.planId;
    body["payment_method"] = "paytr";
    body["billing_name"] = name.toStdString();
    body["billing_email"] = email.toStdString();
    body["billing_phone"] = phone.toStdString();
    HttpRequest request =
        api::request("POST", api::url(ApiConfig::apiBaseUrl(), QStringLiteral("/payment/create")),
                     ApiConfig::jsonHeader(), body);
    request.keepsKeyWhenRepeated = true;
    m_context.http->send(request, this, [this](const HttpResponse& response) {
        // Cleared first, whatever the answer, so the form is usable again by the time a callback
        // runs.
        setProcessing(false);
        onPaytrAnswer(response);
    });
}

void PaymentFormDialog::onPaytrAnswer(const HttpResponse& response)
{
    QString failure;
    try {
        if (response.failed())
            throw ReadError::failure(response.transportError);
        // Any other status, 201 as well as 500, gets the fixed text and its body is not read. Each
        // path that does not return on success sets `failure` for the error callback at the end.
        if (response.status != 200) {
            failure = QStringLiteral("Bağlantı hatası");
        } else {
            const Json body = api::parseBody(response);
            if (json::isTrue(body, "success")) {
                m_onPaymentSuccess(this);
                return;
            }
            failure = json::textOr(body, "message", QStringLiteral("Ödeme oluşturulamadı"));
        }
    } catch (const ReadError& error) {
        qCDebug(lcPlans).noquote() << "Card payment failed:" << error.description();
        failure = QStringLiteral("Ağ hatası: ") + error.userText();
    }
    m_onPaymentError(this, failure);
}

void PaymentFormDialog::createPendingPayment(const char* method, std::function<void(const Json&)> onCreated)
{
    if (m_isProcessing)
        return;
    setProcessing(true);
    Json body = Json::object();
    body["user_id"] = m_payment.userId;
    // The id is copied as the JSON value the plan record holds, keeping its type; a record without
    // one sends null. The card payment sends m_payment.planId instead.
    const Json* planId = json::member(m_payment.planRecord, "id");
    body["plan_id"] = planId ? *planId : Json(nullptr);
    body["payment_method"] = method;
    // Unlike the card payment, a transfer does not require the billing fields: an empty name gets
    // a placeholder, and an empty email or phone is sent as it is.
    body["billing_name"] = m_nameText.isEmpty() ? std::string("Mobile User") : m_nameText.toStdString();
    body["billing_email"] = m_emailText.toStdString();
    body["billing_phone"] = m_phoneText.toStdString();
    HttpRequest request =
        api::request("POST", api::url(ApiConfig::apiBaseUrl(), QStringLiteral("/payment/create")),
                     ApiConfig::jsonHeader(), body);
    request.keepsKeyWhenRepeated = true;
    m_context.http->send(request, this,
                         [this, onCreated = std::move(onCreated)](const HttpResponse& response) {
                             setProcessing(false);
                             onPendingPaymentAnswer(response, onCreated);
                         });
}

void PaymentFormDialog::onPendingPaymentAnswer(const HttpResponse& response,
                                               const std::function<void(const Json&)>& onCreated)
{
    try {
        if (response.failed())
            throw ReadError::failure(response.transportError);
        if (response.status != 200) {
            // The body is shown as the service sent it, cut to what a dialog can hold.
            QString body;
            try {
                body = response.text();
            } catch (const ReadError&) {
                // Latin-1 gives every byte a character, so this fallback cannot fail on a body
                // that text() refuses.
                body = QString::fromLatin1(response.body);
            }
            // The body goes in last, so a "%1" inside it is not taken for a placeholder. With
            // status 502 and a body of 5000 characters, the dialog shows "HTTP Error: 502 - " and
            // the first 2000.
            _showErrorDialog(QStringLiteral("HTTP Error: %1 - %2").arg(response.status).arg(body.left(2000)));
            return;
        }
        const Json body = api::parseBody(response);
        if (!json::requireBool(body, "success")) {
            _showErrorDialog(json::textOr(body, "message", QStringLiteral("IBAN ödeme oluşturulamadı")));
            return;
        }
        // The details dialog is built from this object, so a success without it is handled as an
        // error.
        const Json* data = json::member(body, "data");
        if (!data || !data->is_object())
            throw ReadError(QStringLiteral("type '%1' is not a subtype of type 'Map' ('data')")
                                .arg(QString::fromLatin1(data ? data->type_name() : "null")));
        emit pendingPaymentRecorded();
        // Runs inside the try block: a ReadError raised while the details are being built also
        // ends in the error dialog, after pendingPaymentRecorded has already been emitted.
        onCreated(*data);
    } catch (const ReadError& error) {
        qCDebug(lcPlans).noquote() << "Payment record failed:" << error.description();
        _showErrorDialog(QStringLiteral("Ağ hatası: ") + error.userText());
    }
}

void PaymentFormDialog::_createIbanPayment()
{
    createPendingPayment("iban", [this](const Json& details) { _showIbanPaymentDetails(details); });
}

void PaymentFormDialog::_createBtcPayment()
{
    // Tested before the request, so no payment is recorded that the user would have no address to
    // pay to.
    if (!bitcoinAvailable())
        return;
    // Recorded like a bank transfer, so that the transfer can be matched to the user and decided by
    // an administrator; nothing is reported as paid here.
    createPendingPayment("btc", [this](const Json& details) { _showBtcPaymentDetails(details); });
}

void PaymentFormDialog::_showErrorDialog(const QString& text)
{
    openPaymentErrorDialog(*m_context.navigator, this, text);
}

void PaymentFormDialog::_showIbanPaymentDetails(const Json& details)
{
    // The message is made now and kept as a copy, because `details` belongs to the answer being
    // handled and is gone by the time the dialog closes.
    showDetails(PaymentDetailsDialog::forBankTransfer(m_context, details),
                pendingMessage(QStringLiteral("iban"), details));
}

void PaymentFormDialog::_showBtcPaymentDetails(const Json& details)
{
    // The address shown comes from the app's configuration, the same source that
    // bitcoinAvailable() tests, and not from the service's answer.
    showDetails(PaymentDetailsDialog::forBitcoin(m_context, details, bitcoinAddress()),
                pendingMessage(QStringLiteral("btc"), details));
}

void PaymentFormDialog::showDetails(PaymentDetailsDialog* details, const QString& pendingText)
{
    // Not a success: the plan changes only once the transfer has been approved.
    m_context.navigator->showDialog(details, false, this, [this, pendingText](const QVariant& choice) {
        // Each choice is tested by name, so a result that is neither of them does nothing. Going
        // to the pending list does not run the pending callback.
        const auto chosen = closingChoice<PaymentDetailsDialog::Choice>(choice);
        if (chosen == PaymentDetailsDialog::Choice::PendingPayments)
            _showPendingPayments();
        else if (chosen == PaymentDetailsDialog::Choice::Done)
            m_onPaymentPending(this, pendingText);
    });
}

void PaymentFormDialog::_showPendingPayments()
{
    // The running plan is passed along so that the list can mark payments for it as no longer
    // needed. No handler is given, so closing the list reports nothing here.
    m_context.navigator->showDialog(
        new PendingPaymentsDialog(m_context, m_payment.userId, m_payment.runningPlan), true, this);
}
