#include "BodyDecoding.h"

#include "ReadError.h"

#include <QList>
#include <QStringDecoder>
#include <QTextCodec>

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
            value = value.mid(1, value.size() - 2).trimmed();
        return value.toLower();
    }
    return {};
}

namespace {

bool isJsonType(const QByteArray& contentType)
{
    return contentType.split(';').first().trimmed().toLower() == "application/json";
}

// The converter for a charset name or any of its aliases (ICU's table), or nullptr. Qt also
// answers to "locale" and "system", which name no charset and are not taken from a service.
QTextCodec* codecFor(const QByteArray& charset)
{
    if (charset.isEmpty() || charset == "locale" || charset == "system")
        return nullptr;
    return QTextCodec::codecForName(charset);
}

QString decodeWith(QStringDecoder& decoder, const QByteArray& body, const QByteArray& name)
{
    QString text = decoder.decode(body);
    if (decoder.hasError())
        throw ReadError(QStringLiteral("FormatException: invalid %1 data").arg(QString::fromLatin1(name)));
    return text;
}

} // namespace

QString decodeUtf8(const QByteArray& body)
{
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    return decodeWith(decoder, body, "UTF-8");
}

bool isUtf8Body(const QByteArray& contentType)
{
    const QByteArray charset = charsetOf(contentType);
    if (charset.isEmpty())
        return isJsonType(contentType);
    const QTextCodec* codec = codecFor(charset);
    return codec && codec->mibEnum() == 106;
}

QString decodeBody(const QByteArray& body, const QByteArray& contentType)
{
    if (isUtf8Body(contentType))
        return decodeUtf8(body);
    const QTextCodec* codec = codecFor(charsetOf(contentType));
    if (!codec)
        return QString::fromLatin1(body);
    // Qt's own decoders where they exist (the UTF family, Latin-1); the converter's otherwise.
    const std::optional<QStringConverter::Encoding> own =
        QStringConverter::encodingForName(codec->name().constData());
    if (own && *own == QStringConverter::Latin1)
        return QString::fromLatin1(body);
    if (own && *own != QStringConverter::System) {
        QStringDecoder decoder(*own, QStringConverter::Flag::Stateless);
        return decodeWith(decoder, body, codec->name());
    }
    // The converter puts a substitute in place of bytes that its charset does not map.
    return codec->toUnicode(body);
}
