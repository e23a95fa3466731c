#pragma once

#include <QString>

#include <stdexcept>

// An answer that could not be decoded, parsed or read; what() is the failure's description.
class ReadError : public std::runtime_error {
public:
    explicit ReadError(const QString& description) : std::runtime_error(description.toStdString()) {}
    explicit ReadError(const std::string& description) : std::runtime_error(description) {}
    QString description() const { return QString::fromStdString(what()); }
};
