#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// The protected credential storage of the platform (Secret Service, the Windows credential vault,
// the macOS keychain) through QtKeychain. Never falls back to a plain file. Failures are logged
// without the value and otherwise ignored: the program goes on without the credential.
class CredentialStore : public QObject {
    Q_OBJECT
public:
    static constexpr const char* tokenKey = "auth_token";

    explicit CredentialStore(QString serviceName = QStringLiteral("Velmor"), QObject* parent = nullptr);

    void storeToken(const QString& token);
    // Calls back with the stored token, or nothing when there is none or the storage failed.
    void readToken(QObject* context, std::function<void(std::optional<QString>)> done);
    void eraseToken();

signals:
    // After each write or erase, successful or not; lets callers and tests follow completion.
    void tokenWritten(bool ok);
    void tokenErased(bool ok);

private:
    QString m_service;
};
