#include "HtmlSanitizer.h"

#include <QSet>

namespace {

const QSet<QString>& keptTags()
{
    static const QSet<QString> tags{"b", "strong", "i", "em", "u", "s", "strike", "del", "br", "p", "div",
                                    "h1", "h2", "h3", "h4", "h5", "h6", "ul", "ol", "li", "pre", "code",
                                    "tt", "sub", "sup", "span", "small", "big", "blockquote"};
    return tags;
}

// Elements whose contents are never text for the reader.
const QSet<QString>& droppedWithContents()
{
    static const QSet<QString> tags{"script", "style", "head", "title", "iframe", "object", "embed",
                                    "template", "svg", "math", "noscript", "textarea", "select"};
    return tags;
}

QString escapeText(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c == QLatin1Char('<'))
            out += QLatin1String("&lt;");
        else if (c == QLatin1Char('>'))
            out += QLatin1String("&gt;");
        else
            out += c;
    }
    while (out.endsWith(QLatin1String("<br>")))
        out.chop(4);
    return out;
}

} // namespace

QString sanitizeStyledHtml(const QString& html)
{
    QString out;
    out.reserve(html.size());
    qsizetype i = 0;
    const qsizetype n = html.size();
    while (i < n) {
        const qsizetype open = html.indexOf(QLatin1Char('<'), i);
        if (open < 0) {
            out += escapeText(QStringView(html).mid(i));
            break;
        }
        out += escapeText(QStringView(html).mid(i, open - i));
        if (html.mid(open, 4) == QLatin1String("<!--")) {
            const qsizetype end = html.indexOf(QLatin1String("-->"), open + 4);
            i = end < 0 ? n : end + 3;
            continue;
        }
        // "<" that does not open a tag (as in "1 < 2") is text.
        const qsizetype nameStart = open + 1 + (open + 1 < n && html[open + 1] == QLatin1Char('/') ? 1 : 0);
        const bool opensTag = nameStart < n && (html[nameStart].isLetter() || html[nameStart] == QLatin1Char('!') ||
                                                html[nameStart] == QLatin1Char('?'));
        if (!opensTag) {
            out += QLatin1String("&lt;");
            i = open + 1;
            continue;
        }
        const qsizetype close = html.indexOf(QLatin1Char('>'), open + 1);
        if (close < 0) {
            out += escapeText(QStringView(html).mid(open));
            break;
        }
        QStringView tag = QStringView(html).mid(open + 1, close - open - 1).trimmed();
        const bool closing = tag.startsWith(QLatin1Char('/'));
        if (closing)
            tag = tag.mid(1).trimmed();
        qsizetype nameEnd = 0;
        while (nameEnd < tag.size() && (tag[nameEnd].isLetterOrNumber()))
            ++nameEnd;
        const QString name = tag.left(nameEnd).toString().toLower();
        i = close + 1;
        if (name.isEmpty())
            continue; // "<!doctype ...>", "<?xml ...?>"
        if (!closing && droppedWithContents().contains(name)) {
            const qsizetype end = html.indexOf(QLatin1String("</") + name, i, Qt::CaseInsensitive);
            const qsizetype endClose = end < 0 ? -1 : html.indexOf(QLatin1Char('>'), end);
            i = endClose < 0 ? n : endClose + 1;
            continue;
        }
        if (name == QLatin1String("a")) {
            // Drawn like a link, going nowhere.
            out += closing ? QLatin1String("</u>") : QLatin1String("<u>");
            continue;
        }
        if (!keptTags().contains(name))
            continue;
        if (name == QLatin1String("br"))
            out += QLatin1String("<br>");
        else if (name == QLatin1String("p") || name == QLatin1String("div"))
            // Paragraphs as line breaks: styled text would add an empty line around each.
            out += closing ? QLatin1String("<br>") : QLatin1String("");
        else
            out += (closing ? QLatin1String("</") : QLatin1String("<")) + name + QLatin1Char('>');
    }
    while (out.endsWith(QLatin1String("<br>")))
        out.chop(4);
    return out;
}
