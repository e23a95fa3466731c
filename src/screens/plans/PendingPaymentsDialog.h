#pragma once

#include "api/Json.h"
#include "app/AppContext.h"
#include "app/Screen.h"

#include <QVariantList>

#include <optional>

struct HttpResponse;

// The payments the service holds for a user, such as transfers waiting for approval; a pending
// one can be checked again. A pending payment for the paid plan that already runs (`runningPlan`)
// says that it is no longer needed.
class PendingPaymentsDialog : public Screen {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the payment dialog")
    Q_PROPERTY(QVariantList paymentRows READ paymentRows NOTIFY paymentListChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    // Why the latest load brought no answer (the service down, or silent past the time limit);
    // empty once a load has been answered.
    Q_PROPERTY(QString loadError READ loadError NOTIFY loadErrorChanged)
public:
    PendingPaymentsDialog(const AppContext& context, qint64 userId,
                          std::optional<QString> runningPlan = std::nullopt, QObject* parent = nullptr);
    QUrl qmlSource() const override;

    const Json& paymentList() const { return m_paymentList; }
    // One map per payment for drawing: icon, color, checkable, planName, statusLine, paymentLine,
    // amountLine, dateLine, and needlessLine (empty unless the payment is no longer needed).
    QVariantList paymentRows() const;
    bool isLoading() const { return m_isLoading; }
    QString loadError() const { return m_loadError; }

    Q_INVOKABLE void _loadPendingPayments();
    // The check button of the row at `index`.
    Q_INVOKABLE void _checkPaymentAt(int index);
    // `needless`: the payment is for the plan that already runs, and the state shown says so too.
    void _checkPaymentStatus(const QString& id, bool needless = false);
    void _showPaymentStatusDialog(const Json& details, bool needless = false);
    void _showErrorDialog(const QString& text);

    // The status address of a payment: the id is one path segment, whatever it holds.
    static QUrl statusUrl(const QString& paymentId);

signals:
    void paymentListChanged();
    void isLoadingChanged();
    void loadErrorChanged();

protected:
    void onFirstShown() override;

private:
    void onListAnswer(const HttpResponse& response);
    void onStatusAnswer(const HttpResponse& response, bool needless);
    void setLoadError(const QString& text);

    AppContext m_context;
    const qint64 m_userId;
    const std::optional<QString> m_runningPlan;
    Json m_paymentList = Json::array();
    bool m_isLoading = true;
    // The newest load: an older one's answer, arriving after it was sent, is dropped.
    quint64 m_latestLoad = 0;
    QString m_loadError;
};
