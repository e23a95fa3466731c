/*
 * Fetches the list of plans, offers it to QML as card maps and turns a tap on a card into either
 * an activation request or a payment dialog. The first showing starts the load, and its answer
 * fills m_planList, against which card indexes and plan ids are resolved later. A tap passes
 * through _selectPlanAt() and _selectPlan(), which stores the chosen id before _showPaymentForm()
 * reads it back. A free activation ends at the login; a card payment ends there too in a
 * registration, and otherwise closes the screen with the planPaid outcome.
 */
#include "PlanSelectionScreen.h"

#include "PaymentFormDialog.h"
#include "api/ReadError.h"
#include "api/Requests.h"
#include "app/MessageLine.h"
#include "app/Navigator.h"
#include "app/Routes.h"
#include "base/Logging.h"
#include "base/Palette.h"
#include "model/PlanRecords.h"
#include "model/PlanRules.h"

#include <QDebug>
#include <QPointer>

#include <algorithm>

PlanSelectionScreen::PlanSelectionScreen(const AppContext& context, qint64 userId, QString username,
                                         bool registrationStep, std::shared_ptr<const Json> accountProfile,
                                         QObject* parent)
    : Screen(parent), m_context(context), m_userId(userId), m_username(std::move(username)),
      m_registrationStep(registrationStep), m_accountProfile(std::move(accountProfile))
{
}

QUrl PlanSelectionScreen::qmlSource() const
{
    return QUrl(QStringLiteral("qrc:/Velmor/PlanSelectionScreen.qml"));
}

void PlanSelectionScreen::onFirstShown()
{
    _loadPlans();
}

QVariantList PlanSelectionScreen::planCards() const
{
    // Keeps the order of m_planList and skips no record, because the position of a card is the
    // index that _selectPlanAt() looks up in that same list.
    QVariantList cards;
    for (const Json& plan : m_planList) {
        cards.append(QVariantMap{{QStringLiteral("name"), plans::planName(plan)},
                                 {QStringLiteral("priceText"), plans::priceText(plans::planPrice(plan))},
                                 {QStringLiteral("recommended"), plans::isRecommended(plan)},
                                 {QStringLiteral("features"), plans::featureTexts(plan)}});
    }
    return cards;
}

// Both flags share one signal, so both are written before it is emitted and a handler reads a
// matching pair. m_isLoading starts out true, so the first load changes nothing here and emits
// nothing.
void PlanSelectionScreen::setLoading(bool value, bool failed)
{
    if (value == m_isLoading && failed == m_loadFailed)
        return;
    m_isLoading = value;
    m_loadFailed = failed;
    emit isLoadingChanged();
}

void PlanSelectionScreen::setProcessing(bool value)
{
    if (value == m_isProcessing)
        return;
    m_isProcessing = value;
    emit isProcessingChanged();
}

// Drops the text while isShown() is false, so callers that finish late need no check of their own.
// It also means that a message has to be sent before the screen is left.
void PlanSelectionScreen::_showMessage(const QString& text, bool success)
{
    if (isShown())
        m_context.messages->show(text, success ? palette::success : palette::error);
}

void PlanSelectionScreen::_close()
{
    // After a registration there is nowhere to go back to but a half-finished sign-up; once a
    // transfer waits for approval the sign-up is done and the login comes next.
    if (!canGoBack())
        return;
    if (m_registrationStep)
        backToLogin();
    else
        requestClose();
}

// A one-way latch: a repeated signal from the dialog changes nothing. Outside a registration
// canGoBack() is true from the start, so the notification is sent only where its value really
// flips.
void PlanSelectionScreen::onTransferRequested()
{
    if (m_transferRequested)
        return;
    m_transferRequested = true;
    if (m_registrationStep)
        emit canGoBackChanged();
}

void PlanSelectionScreen::_loadPlans()
{
    // Clears an earlier failure along with raising the loading flag; the records of an earlier
    // load stay in m_planList until a good answer replaces them.
    setLoading(true, false);
    m_context.http->send(api::request("GET", api::url(ApiConfig::apiBaseUrl(), QStringLiteral("/plans")),
                                      ApiConfig::jsonHeader()),
                         this, [this](const HttpResponse& response) { onPlansAnswer(response); });
}

void PlanSelectionScreen::onPlansAnswer(const HttpResponse& response)
{
    try {
        // Thrown rather than handled here, so that a missing answer and an unreadable body share
        // the log line and the user text of the catch block below.
        if (response.failed())
            throw ReadError::failure(response.transportError);
        if (response.status != 200) {
            setLoading(false, true);
            _showMessage(QStringLiteral("Bağlantı hatası!"), false);
            return;
        }
        const Json body = api::parseBody(response);
        if (!json::isTrue(body, "success")) {
            const QString message = json::textOr(body, "message", QStringLiteral("Planlar yüklenemedi"));
            setLoading(false, true);
            _showMessage(message, false);
            return;
        }
        m_planList = plans::readPlans(body);
        emit planListChanged();
        // The cards are announced before loading ends. A successful answer with no plans counts as
        // a failed load, but without a message.
        setLoading(false, m_planList.empty());
    } catch (const ReadError& error) {
        qCDebug(lcPlans).noquote() << "Error loading plans:" << error.description();
        setLoading(false, true);
        _showMessage(QStringLiteral("Ağ hatası: ") + error.userText(), false);
    }
}

Json PlanSelectionScreen::planRecord(qint64 id) const
{
    for (const Json& plan : m_planList) {
        if (plans::planId(plan) == id)
            return plan;
    }
    Json stand = Json::object();
    stand["id"] = id;
    stand["name"] = "Bilinmeyen Plan";
    stand["price"] = 0;
    return stand;
}

void PlanSelectionScreen::_selectPlanAt(int index)
{
    // The sign is tested before the cast to an unsigned type. With three plans the indexes 0 to 2
    // pass, while -1 and 3 are ignored, as is a tap during a running activation.
    if (m_isProcessing || index < 0 || std::size_t(index) >= m_planList.size())
        return;
    if (const std::optional<qint64> id = plans::planId(m_planList[std::size_t(index)]))
        _selectPlan(*id);
}

void PlanSelectionScreen::_selectPlan(qint64 id)
{
    if (m_isProcessing)
        return;
    // Stored before the lookup because _showPaymentForm() takes the plan from this member, not
    // from an argument. An id that is not listed therefore stays selected as well.
    m_selectedPlanId = id;
    const auto plan = std::find_if(m_planList.begin(), m_planList.end(),
                                   [id](const Json& record) { return plans::planId(record) == id; });
    if (plan == m_planList.end()) {
        _showMessage(QStringLiteral("Plan bulunamadı!"), false);
        return;
    }
    if (plans::isFree(*plan))
        _activateFreePlan(id);
    else
        _showPaymentForm();
}

void PlanSelectionScreen::_activateFreePlan(qint64 id)
{
    // QML can call this method directly, so it repeats the check already made in _selectPlan().
    // The flag goes up before the request is sent, which keeps a second tap from sending another
    // one.
    if (m_isProcessing)
        return;
    setProcessing(true);
    Json body = Json::object();
    body["user_id"] = m_userId;
    body["plan_id"] = id;
    HttpRequest request =
        api::request("POST", api::url(ApiConfig::apiBaseUrl(), QStringLiteral("/auth/choose-plan")),
                     ApiConfig::jsonHeader(), body);
    request.keepsKeyWhenRepeated = true;
    m_context.http->send(request, this, [this](const HttpResponse& response) {
        onActivationAnswer(response);
        // Reached after an unreadable body too, since onActivationAnswer() catches ReadError
        // itself; otherwise the cards would stay locked.
        setProcessing(false);
    });
}

void PlanSelectionScreen::onActivationAnswer(const HttpResponse& response)
{
    if (response.failed()) {
        qCDebug(lcPlans).noquote() << "Free plan activation failed:" << response.transportError;
        _showMessage(QStringLiteral("Ağ hatası: ") + response.transportError, false);
        return;
    }
    if (response.status != 200) {
        _showMessage(QStringLiteral("HTTP Hatası: ") + QString::number(response.status), false);
        return;
    }
    try {
        const Json body = api::parseBody(response);
        if (json::isTrue(body, "success")) {
            // The message goes first, because _showMessage() needs this screen to be shown still
            // and backToLogin() replaces it.
            _showMessage(QStringLiteral("Ücretsiz plan aktifleştirildi!"), true);
            backToLogin();
            return;
        }
        _showMessage(json::textOr(body, "message", QStringLiteral("Plan aktifleştirilemedi!")), false);
    } catch (const ReadError& error) {
        qCDebug(lcPlans).noquote() << "Free plan activation answer unreadable:" << error.description();
        _showMessage(QStringLiteral("API yanıt formatı hatalı!"), false);
    }
}

void PlanSelectionScreen::backToLogin()
{
    // Only while this screen is on top: an answer never moves a screen that covers it.
    if (m_context.navigator->top() == this)
        m_context.navigator->clearAndShow(routes::create(routes::login, m_context));
}

QString PlanSelectionScreen::accountEmail() const
{
    const Json* user = m_accountProfile ? json::member(*m_accountProfile, "user") : nullptr;
    return user ? json::text(*user, "email").value_or(QString()) : QString();
}

QString PlanSelectionScreen::runningPlanNotice(qint64 planId) const
{
    if (!m_accountProfile)
        return {};
    const Json* plan = json::member(*m_accountProfile, "plan");
    const Json* subscription = json::member(*m_accountProfile, "subscription");
    // The ids must match and the status must be exactly "active". With plan 3 active in the
    // profile, asking for 3 gives the notice, while asking for 4 gives an empty text.
    const bool running = plan && json::integer(*plan, "id") == planId && subscription &&
                         json::text(*subscription, "status") == QStringLiteral("active");
    return running ? QStringLiteral("Bu plan hesabınızda zaten etkin; yeni bir ödeme gerekmez. Yine de "
                                    "öderseniz plan süresi ödemenin onaylandığı günden yeniden başlar.")
                   : QString();
}

void PlanSelectionScreen::onCardPaid(Screen* payment)
{
    // The dialog goes first, before isShown() and top() are asked about this screen.
    m_context.navigator->closeDialog(payment);
    if (m_registrationStep) {
        _showMessage(QStringLiteral("Ödeme başarılı! Giriş yapabilirsiniz."), true);
        backToLogin();
        return;
    }
    // Signed in already: back to where the plan selection was opened, which shows the new plan.
    _showMessage(QStringLiteral("Ödeme başarılı! Planınız etkinleştirildi."), true);
    // The planPaid outcome makes the profile screen reload the whole profile instead of only its
    // pending payments.
    if (m_context.navigator->top() == this)
        requestClose(routes::planPaid);
}

void PlanSelectionScreen::_showPaymentForm()
{
    // The dialog holds the callbacks below, and this pointer turns null when the screen is
    // destroyed, so each of them tests it first.
    QPointer<PlanSelectionScreen> self(this);
    // A copy, so that a later selection cannot change which plan this form pays for or files its
    // typed fields under.
    const qint64 planId = m_selectedPlanId;
    auto* dialog = new PaymentFormDialog(
        m_context, {planId, m_userId, planRecord(planId), plan::runningPaidPlan(m_accountProfile.get())},
        [self](Screen* payment) {
            if (self)
                self->onCardPaid(payment);
        },
        [self](Screen* payment, const QString& text) {
            if (!self)
                return;
            self->m_context.navigator->closeDialog(payment);
            self->_showMessage(QStringLiteral("Ödeme başarısız: ") + text, false);
        },
        [self](Screen* payment, const QString& text) {
            if (!self)
                return;
            self->m_context.navigator->closeDialog(payment);
            if (self->isShown())
                self->m_context.messages->show(text, {}, 10000);
            // During a registration _close() does nothing until onTransferRequested() has run, so
            // the dialog's pendingPaymentRecorded signal has to come before this callback for the
            // login to open.
            self->_close();
        });
    connect(dialog, &PaymentFormDialog::pendingPaymentRecorded, this,
            &PlanSelectionScreen::onTransferRequested);
    // A declined card closes the form: the next one for this plan starts with what was typed.
    const auto typed = m_typedBilling.constFind(planId);
    if (typed != m_typedBilling.cend())
        dialog->setFields(typed->name, typed->email, typed->phone);
    else
        dialog->setFields({}, accountEmail(), {});
    dialog->setNotice(runningPlanNotice(planId));
    // Connected after setFields(), so filling the form in advance is not recorded as typing. Each
    // change overwrites the plan's entry, which leaves the latest state for the next form.
    connect(dialog, &PaymentFormDialog::fieldsChanged, this,
            [this, dialog, planId] { m_typedBilling.insert(planId, dialog->fields()); });
    m_context.navigator->showDialog(dialog, false, this);
}
