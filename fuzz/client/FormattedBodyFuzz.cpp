// A note's body through the formatted editor: read into a document and written back, twice. The
// second save gives the same bytes as the first, the words of the body survive with the blocks,
// line breaks and table cells that keep them apart, and what is written holds only the elements
// the note view keeps, with no attribute but a safe link address. Input: the body's text (UTF-8).
#include "body/NoteHtml.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QSet>
#include <QTextCursor>
#include <QTextDocument>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

QString save(const QString& body)
{
    QTextDocument document;
    QTextCursor cursor(&document);
    notehtml::load(cursor, body);
    return notehtml::write(document, !notehtml::isHtml(body));
}

[[noreturn]] void finding(const char* what, const QString& saved)
{
    std::fprintf(stderr, "%s\n%s\n", what, saved.toUtf8().constData());
    std::abort();
}

// Every "<" of the written HTML opens a tag of the kept list, bare or (a link) with its address.
void checkOnlyKeptElements(const QString& saved)
{
    static const QSet<QString> written{"b",   "i",  "u",  "s",  "code", "sub", "sup",       "small",
                                       "big", "a",  "br", "p",  "h1",   "h2",  "h3",        "h4",
                                       "h5",  "h6", "ul", "ol", "li",   "pre", "blockquote"};
    static const QRegularExpression tag(QStringLiteral("<(/?)([a-z0-9]+)(?: href=\"([^\"<>]*)\")?>"));
    for (qsizetype at = saved.indexOf(QLatin1Char('<')); at >= 0;
         at = saved.indexOf(QLatin1Char('<'), at + 1)) {
        const QRegularExpressionMatch match =
            tag.match(saved, at, QRegularExpression::NormalMatch,
                      QRegularExpression::AnchorAtOffsetMatchOption |
                          QRegularExpression::DontCheckSubjectStringMatchOption);
        if (!match.hasMatch() || !written.contains(match.captured(2)))
            finding("an element outside the kept list", saved);
        const bool hasAddress = match.capturedLength(3) > 0;
        if (hasAddress != (match.captured(2) == QLatin1String("a") && match.capturedLength(1) == 0))
            finding("an attribute where none belongs", saved);
        QString address = match.captured(3);
        address.replace(QLatin1String("&quot;"), QLatin1String("\""))
            .replace(QLatin1String("&amp;"), QLatin1String("&"));
        if (hasAddress && notehtml::safeLinkAddress(address) != address)
            finding("a link address that is not safe", saved);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication application(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString body = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString first = save(body);
    const QString second = save(first);
    if (second != first) {
        std::fprintf(stderr, "first save:\n%s\n", first.toUtf8().constData());
        finding("the second save differs from the first", second);
    }
    if (notehtml::visibleText(first) != notehtml::visibleText(body)) {
        std::fprintf(stderr, "words read:\n%s\n", notehtml::visibleText(body).toUtf8().constData());
        finding("the words of the body changed", notehtml::visibleText(first));
    }
    if (notehtml::isHtml(first))
        checkOnlyKeptElements(first);
    return 0;
}
