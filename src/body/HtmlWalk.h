#pragma once

// The one reading of note bodies that every form shown or edited goes through: which elements are
// kept, which are dropped with their contents, and how the markup is walked.

#include <QSet>
#include <QString>
#include <QStringView>

namespace htmlwalk {

// Elements a note body may use; every other element is dropped (its text kept).
inline const QSet<QString>& keptTags()
{
    static const QSet<QString> tags{"b",   "strong", "i",     "em",  "u",          "s",    "strike", "del",
                                    "br",  "p",      "div",   "h1",  "h2",         "h3",   "h4",     "h5",
                                    "h6",  "ul",     "ol",    "li",  "pre",        "code", "tt",     "sub",
                                    "sup", "span",   "small", "big", "blockquote", "a"};
    return tags;
}

// Elements outside the kept list that still shape the text: tables, rules, images and the block
// elements of other editors. Every reader sees them, so that the words of adjacent cells and blocks
// never run together.
inline const QSet<QString>& structureTags()
{
    static const QSet<QString> tags{"table",      "caption", "thead",    "tbody",  "tfoot",   "tr",
                                    "td",         "th",      "hr",       "img",    "section", "article",
                                    "aside",      "header",  "footer",   "nav",    "main",    "figure",
                                    "figcaption", "address", "center",   "dl",     "dt",      "dd",
                                    "details",    "summary", "fieldset", "legend", "form",    "hgroup"};
    return tags;
}

inline bool isTableTag(const QString& name)
{
    static const QSet<QString> tags{"table", "caption", "thead", "tbody", "tfoot", "tr", "td", "th"};
    return tags.contains(name);
}

// A table cell: its text is set apart from its neighbours' on the same line.
inline bool isCellTag(const QString& name)
{
    return name == QLatin1String("td") || name == QLatin1String("th");
}

// Elements whose contents are never text for the reader.
inline const QSet<QString>& droppedWithContents()
{
    static const QSet<QString> tags{"script",   "style", "head", "title",    "iframe",   "object", "embed",
                                    "template", "svg",   "math", "noscript", "textarea", "select"};
    return tags;
}

// Walks the markup: text runs (as written, not yet escaped) go to `onText`, each kept or structure
// tag to `onTag` with its lower-case name, whether it closes, and the rest of the tag (its
// attributes, as written). Every other tag (dropped with its contents or not) goes to `onOther`.
// Comments and declarations are skipped. A note can hold tens of thousands of tags: nothing here
// allocates per tag, and the name handed on to `onTag` is the list's own shared string.
template <typename OnText, typename OnTag, typename OnOther>
void walkHtml(const QString& html, OnText&& onText, OnTag&& onTag, OnOther&& onOther)
{
    qsizetype i = 0;
    const qsizetype n = html.size();
    QString name; // reused for every tag
    while (i < n) {
        const qsizetype open = html.indexOf(QLatin1Char('<'), i);
        if (open < 0) {
            onText(QStringView(html).mid(i));
            break;
        }
        if (open > i)
            onText(QStringView(html).mid(i, open - i));
        if (QStringView(html).mid(open, 4) == QLatin1String("<!--")) {
            const qsizetype end = html.indexOf(QLatin1String("-->"), open + 4);
            i = end < 0 ? n : end + 3;
            continue;
        }
        // "<" that does not open a tag (as in "1 < 2") is text.
        const qsizetype nameStart = open + 1 + (open + 1 < n && html[open + 1] == QLatin1Char('/') ? 1 : 0);
        const bool opensTag =
            nameStart < n && (html[nameStart].isLetter() || html[nameStart] == QLatin1Char('!') ||
                              html[nameStart] == QLatin1Char('?'));
        if (!opensTag) {
            onText(QStringView(html).mid(open, 1));
            i = open + 1;
            continue;
        }
        const qsizetype close = html.indexOf(QLatin1Char('>'), open + 1);
        if (close < 0) {
            onText(QStringView(html).mid(open));
            break;
        }
        QStringView tag = QStringView(html).mid(open + 1, close - open - 1).trimmed();
        const bool closing = tag.startsWith(QLatin1Char('/'));
        if (closing)
            tag = tag.mid(1).trimmed();
        qsizetype nameEnd = 0;
        while (nameEnd < tag.size() && (tag[nameEnd].isLetterOrNumber()))
            ++nameEnd;
        name.resize(0);
        // Tag names are matched without regard to ASCII case, as browsers do.
        for (QChar c : tag.left(nameEnd))
            name += c.unicode() < 0x80 ? c.toLower() : c;
        i = close + 1;
        if (name.isEmpty())
            continue; // "<!doctype ...>", "<?xml ...?>"
        if (!closing && droppedWithContents().contains(name)) {
            onOther(name, closing, tag.mid(nameEnd));
            const qsizetype end = html.indexOf(QLatin1String("</") + name, i, Qt::CaseInsensitive);
            const qsizetype endClose = end < 0 ? -1 : html.indexOf(QLatin1Char('>'), end);
            i = endClose < 0 ? n : endClose + 1;
            continue;
        }
        const auto kept = keptTags().constFind(name);
        if (kept != keptTags().cend()) {
            onTag(*kept, closing, tag.mid(nameEnd));
            continue;
        }
        const auto structure = structureTags().constFind(name);
        if (structure != structureTags().cend())
            onTag(*structure, closing, tag.mid(nameEnd));
        else
            onOther(name, closing, tag.mid(nameEnd));
    }
}

template <typename OnText, typename OnTag> void walkHtml(const QString& html, OnText&& onText, OnTag&& onTag)
{
    walkHtml(html, onText, onTag, [](const QString&, bool, QStringView) {});
}

} // namespace htmlwalk
