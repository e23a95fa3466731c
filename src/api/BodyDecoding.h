#pragma once

#include <QByteArray>
#include <QString>

// The charset named by a Content-Type value, unquoted and lower case; empty when it names none.
QByteArray charsetOf(const QByteArray& contentType);

// Decodes a body by the rule of the service's answers: the Content-Type's charset, known by any
// of its names or aliases; UTF-8 for application/json without one; ISO-8859-1 for a charset that
// nothing recognises, another type without one, or no Content-Type at all. Malformed bytes in the
// chosen encoding throw ReadError.
QString decodeBody(const QByteArray& body, const QByteArray& contentType);

// True when decodeBody reads a body of this Content-Type as UTF-8.
bool isUtf8Body(const QByteArray& contentType);

QString decodeUtf8(const QByteArray& body);
