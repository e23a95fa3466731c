#pragma once

#include <QString>

#include <stdexcept>

// A failure on the way from a request to what its answer says. Most are answers that could not be
// decoded, parsed or read: their description is the reader's own (English) text, meant for the
// log, and the user is told only that the answer could not be read. A failure made with failure()
// (a transport failure, a status, a refusal) is already written for the user.
class ReadError : public std::runtime_error {
public:
    explicit ReadError(const QString& description) : std::runtime_error(description.toStdString()) {}
    explicit ReadError(const std::string& description) : std::runtime_error(description) {}

    static ReadError failure(const QString& text)
    {
        ReadError error(text);
        error.m_toldAsItStands = true;
        return error;
    }

    // The text of an answer that could not be read, as the user reads it.
    static QString unreadableAnswer() { return QStringLiteral("sunucunun yanıtı okunamadı"); }

    QString description() const { return QString::fromStdString(what()); }
    // What a message shows after its prefix.
    QString userText() const { return m_toldAsItStands ? description() : unreadableAnswer(); }
    bool isUnreadableAnswer() const { return !m_toldAsItStands; }

private:
    bool m_toldAsItStands = false;
};
