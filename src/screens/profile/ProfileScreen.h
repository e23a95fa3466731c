#pragma once

#include "api/Json.h"
#include "app/AppContext.h"
#include "app/LoadFailure.h"
#include "app/Screen.h"

#include <QColor>
#include <QVariantList>

#include <memory>
#include <optional>

struct HttpResponse;

// Who is signed in, the account's statistics, the plan with its status, usage and features, and
// the way to the account information, the settings, the plan selection and the logout.
class ProfileScreen : public Screen {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by C++")
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(bool hasProfile READ hasProfile NOTIFY profileChanged)
    // A load that brought no answer (the service down, or silent past the time limit).
    Q_PROPERTY(LoadFailure* loadFailure READ loadFailure CONSTANT)
    Q_PROPERTY(QString avatarLetter READ avatarLetter CONSTANT)
    Q_PROPERTY(QString displayName READ displayName NOTIFY profileChanged)
    Q_PROPERTY(QString email READ email NOTIFY profileChanged)
    Q_PROPERTY(QVariantList statistics READ statistics NOTIFY profileChanged)
    Q_PROPERTY(QString planName READ planName NOTIFY profileChanged)
    Q_PROPERTY(bool isFreePlan READ isFreePlan NOTIFY profileChanged)
    Q_PROPERTY(QString badgeText READ badgeText NOTIFY profileChanged)
    Q_PROPERTY(bool notesUnlimited READ notesUnlimited NOTIFY profileChanged)
    Q_PROPERTY(QString notesText READ notesText NOTIFY profileChanged)
    Q_PROPERTY(int notesPercent READ notesPercent NOTIFY profileChanged)
    Q_PROPERTY(QColor notesColor READ notesColor NOTIFY profileChanged)
    Q_PROPERTY(bool storageUnlimited READ storageUnlimited NOTIFY profileChanged)
    Q_PROPERTY(QString storageText READ storageText NOTIFY profileChanged)
    Q_PROPERTY(int storagePercent READ storagePercent NOTIFY profileChanged)
    Q_PROPERTY(QColor storageColor READ storageColor NOTIFY profileChanged)
    Q_PROPERTY(QVariantList features READ features NOTIFY profileChanged)
    Q_PROPERTY(PlanAction planAction READ planAction NOTIFY profileChanged)
    Q_PROPERTY(QString remainingTime READ remainingTime NOTIFY profileChanged)
    // Payments of the account that still wait for approval; the plan card names them.
    Q_PROPERTY(int pendingPaymentCount READ pendingPaymentCount NOTIFY pendingPaymentCountChanged)
    Q_PROPERTY(QString pendingPaymentsText READ pendingPaymentsText NOTIFY pendingPaymentCountChanged)
public:
    // The plan action area: a Pro box, a renewal, a Premium box or an upgrade.
    enum class PlanAction { ProBox, RenewPremium, PremiumBox, Upgrade };
    Q_ENUM(PlanAction)

    ProfileScreen(const AppContext& context, QString sessionCookie, QString username,
                  QObject* parent = nullptr);
    QUrl qmlSource() const override;
    QString heading() const override { return QStringLiteral("Profil"); }

    // The `data` object of the last successful load; empty until one succeeds.
    const std::shared_ptr<const Json>& profileData() const { return m_profileData; }

    bool isLoading() const { return m_isLoading; }
    bool hasProfile() const { return m_profileData != nullptr; }
    LoadFailure* loadFailure() { return &m_loadFailure; }
    QString avatarLetter() const;
    QString displayName() const;
    QString email() const;
    // Label and value of each statistics row, in order.
    QVariantList statistics() const;
    QString planName() const;
    bool isFreePlan() const;
    QString badgeText() const;
    bool notesUnlimited() const;
    QString notesText() const;
    int notesPercent() const;
    QColor notesColor() const;
    bool storageUnlimited() const;
    QString storageText() const;
    int storagePercent() const;
    QColor storageColor() const;
    // Text and enabled state of each feature chip, in order.
    QVariantList features() const;
    // Which plan action area is drawn.
    PlanAction planAction() const;
    QString remainingTime() const;
    int pendingPaymentCount() const { return m_pendingPaymentCount; }
    QString pendingPaymentsText() const;

    Q_INVOKABLE void _loadProfile();
    Q_INVOKABLE void _openAccountInfo();
    Q_INVOKABLE void _openSettings();
    // The plan buttons ("Plan Yenile", "Premium'a Yükselt").
    Q_INVOKABLE void _openPlanSelection();
    // Counts the account's payments that wait for approval (after the profile, and again when the
    // plan selection or the pending payments close).
    Q_INVOKABLE void _loadPendingPayments();
    Q_INVOKABLE void _openPendingPayments();
    Q_INVOKABLE void _logout();
    Q_INVOKABLE void _close();

    // The `data` object of a profile answer; ReadError when it cannot be read, nothing on a refusal.
    static std::optional<Json> readProfile(const HttpResponse& response);

signals:
    void isLoadingChanged();
    void profileChanged();
    void pendingPaymentCountChanged();

protected:
    void onFirstShown() override;

private:
    void setLoading(bool value);
    const Json* profile() const { return m_profileData.get(); }
    const Json* user() const;
    std::optional<qint64> userId() const;
    void setPendingPaymentCount(int count, int needless);

    AppContext m_context;
    const QString m_sessionCookie;
    const QString m_username;
    std::shared_ptr<const Json> m_profileData;
    bool m_isLoading = false;
    LoadFailure m_loadFailure;
    int m_pendingPaymentCount = 0;
    // Of those, the ones for the paid plan that already runs.
    int m_needlessPaymentCount = 0;
    // The newest count of pending payments asked for; an older answer is dropped.
    quint64 m_latestPendingCount = 0;
};
