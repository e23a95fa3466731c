/*
 * Fetches a user's pending payments, presents them as rows and checks the state of one on request.
 * A load starts when the dialog is first shown, when QML asks for it and after a status dialog is
 * confirmed. Loads may overlap, and a serial number lets only the newest one's answer change the
 * list. A check goes from row index to payment id to address, and its answer opens either a status
 * dialog or an error dialog. Whether the payment is needless is decided at the press and travels
 * with the request.
 */
#include "PendingPaymentsDialog.h"

#include "PaymentDialogs.h"
#include "api/ReadError.h"
#include "api/Requests.h"
#include "app/Navigator.h"
#include "base/Logging.h"
#include "model/NoteRecords.h"
#include "model/PlanRecords.h"
#include "model/PlanRules.h"

#include <QDebug>

PendingPaymentsDialog::PendingPaymentsDialog(const AppContext& context, qint64 userId,
                                             std::optional<QString> runningPlan, QObject* parent)
    : Screen(parent), m_context(context), m_userId(userId), m_runningPlan(std::move(runningPlan))
{
}

QUrl PendingPaymentsDialog::qmlSource() const
{
    return QUrl(QStringLiteral("qrc:/Velmor/PendingPaymentsDialog.qml"));
}

void PendingPaymentsDialog::onFirstShown()
{
    _loadPendingPayments();
}

QVariantList PendingPaymentsDialog::paymentRows() const
{
    QVariantList rows;
    // Rows keep the order of m_paymentList, because _checkPaymentAt uses a row's index to find its
    // payment there.
    for (const Json& payment : m_paymentList) {
        const plans::StatusLook look = plans::statusLook(payment);
        rows.append(QVariantMap{
            {QStringLiteral("icon"), look.icon},
            {QStringLiteral("color"), look.color},
            {QStringLiteral("checkable"), look.checkable},
            {QStringLiteral("planName"),
             notes::fieldText(payment, "plan_name", QStringLiteral("Bilinmeyen Plan"))},
            {QStringLiteral("statusLine"),
             QStringLiteral("Durum: ") + notes::fieldText(payment, "status_text", "-")},
            {QStringLiteral("methodLine"), plans::methodLine(payment)},
            {QStringLiteral("paymentLine"),
             QStringLiteral("Ödeme No: ") + notes::fieldText(payment, "payment_id", "-")},
            {QStringLiteral("amountLine"),
             QStringLiteral("Tutar: ₺") + notes::fieldText(payment, "amount", "-")},
            {QStringLiteral("dateLine"),
             QStringLiteral("Tarih: ") + notes::fieldText(payment, "created_at", "-")},
            {QStringLiteral("needlessLine"),
             plan::isNeedlessPayment(payment, m_runningPlan) ? plan::needlessPaymentText() : QString()}});
    }
    return rows;
}

void PendingPaymentsDialog::_loadPendingPayments()
{
    const QUrl url = api::url(ApiConfig::serverOrigin(), QStringLiteral("/api/mobile/payment/pending"),
                              {{QStringLiteral("user_id"), QString::number(m_userId)}});
    // With loads 1 and 2 both sent, m_latestLoad is 2: the answer to load 1 compares 1 with 2 and
    // is dropped, whichever arrives first.
    const quint64 serial = ++m_latestLoad;
    m_context.http->send(api::request("GET", url, ApiConfig::jsonHeader()), this,
                         [this, serial](const HttpResponse& response) {
                             // A newer load ("Yenile", or the one after a status check) decides.
                             if (serial == m_latestLoad)
                                 onListAnswer(response);
                         });
}

void PendingPaymentsDialog::onListAnswer(const HttpResponse& response)
{
    // A failed load leaves the list as it was. One that brought no answer at all says so, in the
    // place of "no pending payment", which nothing would back; other failures are silent.
    setLoadError(response.failed() ? QStringLiteral("Ödemeler yüklenemedi: ") + response.transportError
                                   : QString());
    try {
        if (response.failed())
            throw ReadError::failure(response.transportError);
        const Json body = api::parseBody(response);
        // A refusal keeps the old rows and emits nothing. The list is assigned only after the body
        // has been read without an error, so a bad answer cannot leave it half replaced.
        if (json::requireBool(body, "success")) {
            m_paymentList = plans::readPendingPayments(body);
            emit paymentListChanged();
        }
    } catch (const ReadError& error) {
        qCDebug(lcPlans).noquote() << "Error loading pending payments:" << error.description();
    }
    // The flag starts as true and ends with the first answer handled, good or bad; later loads do
    // not raise it again, so the rows stay visible during a refresh.
    if (m_isLoading) {
        m_isLoading = false;
        emit isLoadingChanged();
    }
}

void PendingPaymentsDialog::setLoadError(const QString& text)
{
    if (text == m_loadError)
        return;
    m_loadError = text;
    emit loadErrorChanged();
}

QUrl PendingPaymentsDialog::statusUrl(const QString& paymentId)
{
    // One encoded segment: "/", "?" and "#" inside an id cannot reach another address. A segment of
    // dots alone (or nothing) would name the folder itself or the one above once the address is
    // normalised, so such an id has no address.
    if (paymentId.isEmpty() || paymentId == QLatin1String(".") || paymentId == QLatin1String(".."))
        return {};
    // Percent-encoding turns "12/7?x" into "12%2F7%3Fx", and fromEncoded takes the result as
    // already encoded, so it is not escaped twice. Dots are left as they are by the encoding,
    // which is why the ids above need their own test.
    return QUrl::fromEncoded(ApiConfig::serverOrigin().toUtf8() + "/api/mobile/payment/status/" +
                                 QUrl::toPercentEncoding(paymentId),
                             QUrl::StrictMode);
}

void PendingPaymentsDialog::_checkPaymentAt(int index)
{
    // The negative test comes first, since a negative index cast to std::size_t would become a
    // huge number. The upper bound covers an index from rows that a reload has since shortened.
    if (index < 0 || std::size_t(index) >= m_paymentList.size())
        return;
    const Json& payment = m_paymentList[std::size_t(index)];
    const Json* id = json::member(payment, "payment_id");
    // A missing or null id becomes an empty string, which statusUrl refuses, so the user gets the
    // error dialog and no request is sent. `payment` refers into the list, which a reload
    // replaces, so only values taken from it are passed on.
    _checkPaymentStatus(id && !id->is_null() ? notes::textForm(*id) : QString(),
                        plan::isNeedlessPayment(payment, m_runningPlan));
}

void PendingPaymentsDialog::_checkPaymentStatus(const QString& id, bool needless)
{
    const QUrl url = statusUrl(id);
    if (url.isEmpty()) {
        _showErrorDialog(QStringLiteral("Ödeme durumu kontrol edilemedi"));
        return;
    }
    m_context.http->send(
        api::request("GET", url, ApiConfig::jsonHeader()), this,
        [this, needless](const HttpResponse& response) { onStatusAnswer(response, needless); });
}

void PendingPaymentsDialog::onStatusAnswer(const HttpResponse& response, bool needless)
{
    try {
        if (response.failed())
            throw ReadError::failure(response.transportError);
        const Json body = api::parseBody(response);
        if (!json::requireBool(body, "success")) {
            _showErrorDialog(QStringLiteral("Ödeme durumu kontrol edilemedi"));
            return;
        }
        // Inside the try block, so a status that cannot be read is reported like a failed request.
        _showPaymentStatusDialog(plans::readPaymentStatus(body), needless);
    } catch (const ReadError& error) {
        qCDebug(lcPlans).noquote() << "Payment status check failed:" << error.description();
        _showErrorDialog(QStringLiteral("Ağ hatası: ") + error.userText());
    }
}

void PendingPaymentsDialog::_showPaymentStatusDialog(const Json& details, bool needless)
{
    // The answer can arrive after this dialog has gone from view; leaving before the new dialog is
    // created means none is made without being shown.
    if (!isShown())
        return;
    auto* dialog = new PaymentStatusDialog(details);
    // Must be set before showDialog: the notice is a CONSTANT property, so QML would not learn of
    // a later change.
    if (needless)
        dialog->setNotice(plan::needlessPaymentText());
    m_context.navigator->showDialog(dialog, true, this, [this](const QVariant& value) {
        // Only a confirmed dialog reloads the list, to pick up a state that may have changed; one
        // closed without a value gives an invalid QVariant, which reads as false.
        if (value.toBool())
            _loadPendingPayments();
    });
}

void PendingPaymentsDialog::_showErrorDialog(const QString& text)
{
    openPaymentErrorDialog(*m_context.navigator, this, text);
}
