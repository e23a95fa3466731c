#pragma once

#include "PaymentFormDialog.h"
#include "api/Json.h"
#include "app/AppContext.h"
#include "app/Screen.h"

#include <QHash>
#include <QVariantList>

#include <memory>

struct HttpResponse;

// The plans the service offers: a free one is activated at once, a paid one opens the payment
// dialog. After a registration it is the last step and has no way back until a transfer has been
// requested (then the way leads to the login); opened on top of another screen it can be left.
// Opened from the profile it acts for the signed-in account: a paid card payment leads back to the
// profile, which shows the new plan.
class PlanSelectionScreen : public Screen {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by C++")
    Q_PROPERTY(QString username READ username CONSTANT)
    Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY canGoBackChanged)
    Q_PROPERTY(QVariantList planCards READ planCards NOTIFY planListChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(bool loadFailed READ loadFailed NOTIFY isLoadingChanged)
    Q_PROPERTY(bool isProcessing READ isProcessing NOTIFY isProcessingChanged)
public:
    // `accountProfile`: the signed-in account's profile `data`, when opened from the profile.
    PlanSelectionScreen(const AppContext& context, qint64 userId, QString username, bool registrationStep,
                        std::shared_ptr<const Json> accountProfile = {}, QObject* parent = nullptr);
    QUrl qmlSource() const override;
    QString heading() const override { return QStringLiteral("Plan Seçimi"); }

    qint64 userId() const { return m_userId; }
    QString username() const { return m_username; }
    bool canGoBack() const { return !m_registrationStep || m_transferRequested; }
    const Json& planList() const { return m_planList; }
    // One map per plan for drawing: name, priceText, recommended, features.
    QVariantList planCards() const;
    bool isLoading() const { return m_isLoading; }
    bool loadFailed() const { return m_loadFailed; }
    bool isProcessing() const { return m_isProcessing; }
    qint64 selectedPlanId() const { return m_selectedPlanId; }

    Q_INVOKABLE void _loadPlans();
    Q_INVOKABLE void _selectPlan(qint64 id);
    // A tap on the card at `index`: a card without an integer id does nothing.
    Q_INVOKABLE void _selectPlanAt(int index);
    Q_INVOKABLE void _activateFreePlan(qint64 id);
    Q_INVOKABLE void _showPaymentForm();
    Q_INVOKABLE void _showMessage(const QString& text, bool success);
    Q_INVOKABLE void _close();

    // The record of the plan `id`, or a stand-in for a plan that is no longer listed.
    Json planRecord(qint64 id) const;
    // The billing e-mail a first payment form starts with: the signed-in account's own address.
    QString accountEmail() const;
    // Said in the payment form of a paid plan that already runs for the account; empty otherwise.
    QString runningPlanNotice(qint64 planId) const;

signals:
    void planListChanged();
    void isLoadingChanged();
    void isProcessingChanged();
    void canGoBackChanged();

protected:
    void onFirstShown() override;

private:
    void setLoading(bool value, bool failed);
    void setProcessing(bool value);
    void onPlansAnswer(const HttpResponse& response);
    void onActivationAnswer(const HttpResponse& response);
    void backToLogin();
    void onTransferRequested();
    void onCardPaid(Screen* payment);

    AppContext m_context;
    const qint64 m_userId;
    const QString m_username;
    const bool m_registrationStep;
    Json m_planList = Json::array();
    bool m_isLoading = true;
    bool m_loadFailed = false;
    bool m_isProcessing = false;
    qint64 m_selectedPlanId = 0;
    bool m_transferRequested = false;
    const std::shared_ptr<const Json> m_accountProfile;
    // What was typed in the payment form, per plan, for the next form of the same plan; only in
    // memory, and only while this screen lives.
    QHash<qint64, PaymentFormDialog::BillingFields> m_typedBilling;
};
