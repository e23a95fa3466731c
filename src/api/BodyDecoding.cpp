#include "BodyDecoding.h"

#include "ReadError.h"

#include <QList>
#include <QStringDecoder>

QByteArray charsetOf(const QByteArray& contentType)
{
    const QList<QByteArray> params = contentType.split(';');
    for (qsizetype i = 1; i < params.size(); ++i) {
        const QByteArray param = params[i].trimmed();
        const qsizetype eq = param.indexOf('=');
        if (eq < 0 || param.left(eq).trimmed().toLower() != "charset")
            continue;
        QByteArray value = param.mid(eq + 1).trimmed();
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
            value = value.mid(1, value.size() - 2);
        return value.toLower();
    }
    return {};
}

static QString decodeWith(QStringDecoder& decoder, const QByteArray& body, const char* name)
{
    QString text = decoder.decode(body);
    if (decoder.hasError())
        throw ReadError(QStringLiteral("FormatException: invalid %1 data").arg(QLatin1String(name)));
    return text;
}

QString decodeUtf8(const QByteArray& body)
{
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    return decodeWith(decoder, body, "UTF-8");
}

QString decodeBody(const QByteArray& body, const QByteArray& contentType)
{
    const QByteArray charset = charsetOf(contentType);
    if (charset.isEmpty()) {
        const QByteArray mime = contentType.split(';').first().trimmed().toLower();
        if (mime == "application/json")
            return decodeUtf8(body);
        return QString::fromLatin1(body);
    }
    // Only real names count: Qt also answers to "locale" and "system", which are not charsets.
    const std::optional<QStringConverter::Encoding> encoding = QStringConverter::encodingForName(charset.constData());
    if (!encoding || *encoding == QStringConverter::System || charset == "locale")
        return QString::fromLatin1(body);
    if (*encoding == QStringConverter::Latin1)
        return QString::fromLatin1(body);
    QStringDecoder decoder(*encoding, QStringConverter::Flag::Stateless);
    return decodeWith(decoder, body, charset.constData());
}
