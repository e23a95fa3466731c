/*
 * Turns fixed English keys and values into Turkish through one hash table per kind of label. Each
 * public function builds its table on its first call, keeps it for later calls, and passes it with
 * the caller's string to one shared lookup. Matching is exact, case included, and nothing is
 * trimmed first.
 */
#include "DisplayLabels.h"

#include <QHash>

namespace labels {

namespace {

QString lookUp(const QHash<QString, QString>& table, const QString& key)
{
    // The key doubles as the default value, so an unlisted one comes back unchanged: "active"
    // gives "Aktif", "paused" stays "paused".
    return table.value(key, key);
}

} // namespace

QString feature(const QString& key)
{
    static const QHash<QString, QString> table{
        {QStringLiteral("tags"), QStringLiteral("Etiketleme")},
        {QStringLiteral("file_attachments"), QStringLiteral("Dosya ekleme")},
        {QStringLiteral("ai_assistant"), QStringLiteral("Yapay zeka asistanı")},
        {QStringLiteral("unlimited_notes"), QStringLiteral("Sınırsız not")},
        {QStringLiteral("unlimited_storage"), QStringLiteral("Sınırsız depolama")},
    };
    return lookUp(table, key);
}

QString role(const QString& value)
{
    static const QHash<QString, QString> table{
        {QStringLiteral("user"), QStringLiteral("Kullanıcı")},
        {QStringLiteral("admin"), QStringLiteral("Yönetici")},
    };
    return lookUp(table, value);
}

QString status(const QString& value)
{
    static const QHash<QString, QString> table{
        {QStringLiteral("active"), QStringLiteral("Aktif")},
        {QStringLiteral("inactive"), QStringLiteral("Pasif")},
        {QStringLiteral("expired"), QStringLiteral("Süresi dolmuş")},
        {QStringLiteral("pending"), QStringLiteral("Beklemede")},
        {QStringLiteral("cancelled"), QStringLiteral("İptal edildi")},
        {QStringLiteral("completed"), QStringLiteral("Tamamlandı")},
        {QStringLiteral("failed"), QStringLiteral("Başarısız")},
    };
    return lookUp(table, value);
}

QString planName(const QString& name)
{
    // Both spellings are listed because the lookup is case-sensitive; "FREE" would come back as it
    // is.
    static const QHash<QString, QString> table{
        {QStringLiteral("Free"), QStringLiteral("Ücretsiz")},
        {QStringLiteral("free"), QStringLiteral("Ücretsiz")},
    };
    return lookUp(table, name);
}

} // namespace labels
