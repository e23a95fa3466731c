#pragma once

#include <QString>

// Turkish labels for the keys and values that the service sends in English: a known one reads in
// Turkish, any other as it came.
namespace labels {

// Plan feature keys ("tags", "file_attachments", ...).
QString feature(const QString& key);
// A user's role ("user", "admin").
QString role(const QString& value);
// A subscription's or payment's status ("active", "expired", ...).
QString status(const QString& value);
// A plan's name: the free plan's English name reads "Ücretsiz"; other names are the plan's own.
QString planName(const QString& name);

} // namespace labels
