/*
 * Reduces note HTML to a fixed set of tags and writes it out again in one of two forms. A single
 * walker splits the markup into text runs and tag names; attributes never leave it, and the two
 * public functions differ only in what their callbacks append. The styled form maps tags one by
 * one and keeps no record of nesting. The rich form wraps everything in a styled block and tracks
 * the open elements, so that its output is balanced whatever the input.
 */
#include "HtmlSanitizer.h"

#include <QHash>
#include <QSet>

#include <functional>

namespace {

// The list of tags that may reach the output, in lower case as the walker delivers names. A tag
// added here appears in both forms, in the rich one as a bare tag unless richForms() has an entry
// for it.
const QSet<QString>& keptTags()
{
    static const QSet<QString> tags{"b",   "strong", "i",     "em",  "u",          "s",    "strike", "del",
                                    "br",  "p",      "div",   "h1",  "h2",         "h3",   "h4",     "h5",
                                    "h6",  "ul",     "ol",    "li",  "pre",        "code", "tt",     "sub",
                                    "sup", "span",   "small", "big", "blockquote", "a"};
    return tags;
}

// Elements whose contents are never text for the reader.
const QSet<QString>& droppedWithContents()
{
    static const QSet<QString> tags{"script",   "style", "head", "title",    "iframe",   "object", "embed",
                                    "template", "svg",   "math", "noscript", "textarea", "select"};
    return tags;
}

// "&" is left alone because the input is already markup: escaping it would turn "&lt;" into
// "&amp;lt;" and show the entity's letters to the reader.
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
    return out;
}

// Walks the markup: text runs (already escaped) go to `onText`, each known tag to `onTag` with its
// lower-case name and whether it closes. Comments, declarations and unknown tags are skipped.
void walkHtml(const QString& html, const std::function<void(const QString&)>& onText,
              const std::function<void(const QString&, bool)>& onTag)
{
    qsizetype i = 0;
    const qsizetype n = html.size();
    while (i < n) {
        const qsizetype open = html.indexOf(QLatin1Char('<'), i);
        // No further tag: the rest is one last text run.
        if (open < 0) {
            onText(escapeText(QStringView(html).mid(i)));
            break;
        }
        if (open > i)
            onText(escapeText(QStringView(html).mid(i, open - i)));
        if (html.mid(open, 4) == QLatin1String("<!--")) {
            const qsizetype end = html.indexOf(QLatin1String("-->"), open + 4);
            // A comment that is never closed takes the rest of the input with it.
            i = end < 0 ? n : end + 3;
            continue;
        }
        // "<" that does not open a tag (as in "1 < 2") is text.
        const qsizetype nameStart = open + 1 + (open + 1 < n && html[open + 1] == QLatin1Char('/') ? 1 : 0);
        // nameStart lies past an optional slash, so "<b" and "</b" are judged by the same letter.
        // In "<3" the digit opens no tag: "&lt;" is written and the walk resumes at the "3", which
        // joins the next text run.
        const bool opensTag =
            nameStart < n && (html[nameStart].isLetter() || html[nameStart] == QLatin1Char('!') ||
                              html[nameStart] == QLatin1Char('?'));
        if (!opensTag) {
            onText(QStringLiteral("&lt;"));
            i = open + 1;
            continue;
        }
        const qsizetype close = html.indexOf(QLatin1Char('>'), open + 1);
        // A tag cut off at the end of the input is shown as text, not lost.
        if (close < 0) {
            onText(escapeText(QStringView(html).mid(open)));
            break;
        }
        QStringView tag = QStringView(html).mid(open + 1, close - open - 1).trimmed();
        const bool closing = tag.startsWith(QLatin1Char('/'));
        if (closing)
            tag = tag.mid(1).trimmed();
        qsizetype nameEnd = 0;
        // The name ends at the first character that is neither letter nor digit: "h1 class=x"
        // gives "h1" and "br/" gives "br". Whatever follows is discarded, which is how attributes
        // disappear.
        while (nameEnd < tag.size() && (tag[nameEnd].isLetterOrNumber()))
            ++nameEnd;
        const QString name = tag.left(nameEnd).toString().toLower();
        i = close + 1;
        if (name.isEmpty())
            continue; // "<!doctype ...>", "<?xml ...?>"
        // Only an opening tag starts a skip; a stray closing one falls through to the test below
        // and is ignored. Without an end tag, everything to the end of the input is dropped.
        if (!closing && droppedWithContents().contains(name)) {
            const qsizetype end = html.indexOf(QLatin1String("</") + name, i, Qt::CaseInsensitive);
            const qsizetype endClose = end < 0 ? -1 : html.indexOf(QLatin1Char('>'), end);
            i = endClose < 0 ? n : endClose + 1;
            continue;
        }
        // A tag outside the list is passed over alone; the text after it is still walked.
        if (keptTags().contains(name))
            onTag(name, closing);
    }
}

// Removes a whole run of breaks: "a<br><br>" becomes "a".
void chopTrailingBreaks(QString& out)
{
    while (out.endsWith(QLatin1String("<br>")))
        out.chop(4);
}

} // namespace

QString sanitizeStyledHtml(const QString& html)
{
    QString out;
    out.reserve(html.size());
    walkHtml(
        html, [&out](const QString& text) { out += text; },
        [&out](const QString& name, bool closing) {
            if (name == QLatin1String("a"))
                // Drawn like a link, going nowhere.
                out += closing ? QLatin1String("</u>") : QLatin1String("<u>");
            else if (name == QLatin1String("br"))
                out += QLatin1String("<br>");
            else if (name == QLatin1String("p") || name == QLatin1String("div"))
                // Paragraphs as line breaks: styled text would add an empty line around each.
                out += closing ? QLatin1String("<br>") : QLatin1String("");
            else
                out += (closing ? QLatin1String("</") : QLatin1String("<")) + name + QLatin1Char('>');
        });
    // Each closed paragraph has left a break: "<p>a</p><p>b</p>" is "a<br>b<br>" at this point and
    // "a<br>b" after it.
    chopTrailingBreaks(out);
    return out;
}

namespace {

// Opening and closing markup of each styled element of the note view.
struct RichForm {
    QString open;
    QString close;
};

// The closing markup must undo its opening markup in reverse order, tables included, since
// closeLast() appends it unchecked. Tags without an entry, such as "u" or "h4", are written bare
// by the caller.
const QHash<QString, RichForm>& richForms()
{
    static const QString white = QStringLiteral("color:#ffffff;");
    static const QHash<QString, RichForm> forms{
        {"p", {"<p style=\"margin-top:0; margin-bottom:12px; " + white + "\">", "</p>"}},
        {"h1",
         {"<h1 style=\"font-size:24px; font-weight:700; margin-top:0; margin-bottom:16px; " + white + "\">",
          "</h1>"}},
        {"h2",
         {"<h2 style=\"font-size:20px; font-weight:700; margin-top:0; margin-bottom:12px; " + white + "\">",
          "</h2>"}},
        {"h3",
         {"<h3 style=\"font-size:18px; font-weight:700; margin-top:0; margin-bottom:10px; " + white + "\">",
          "</h3>"}},
        {"strong", {"<span style=\"font-weight:700; " + white + "\">", "</span>"}},
        {"b", {"<span style=\"font-weight:700; " + white + "\">", "</span>"}},
        {"em", {"<span style=\"font-style:italic; " + white + "\">", "</span>"}},
        {"i", {"<span style=\"font-style:italic; " + white + "\">", "</span>"}},
        {"ul", {"<ul style=\"margin-top:0; margin-bottom:12px; " + white + "\">", "</ul>"}},
        {"ol", {"<ol style=\"margin-top:0; margin-bottom:12px; " + white + "\">", "</ol>"}},
        {"li", {"<li style=\"margin-bottom:4px; " + white + "\">", "</li>"}},
        // A one-row table: a 4 px cell in the accent colour is the quote's left bar.
        {"blockquote",
         {"<table cellspacing=\"0\" cellpadding=\"0\" style=\"margin-bottom:12px;\"><tr>"
          "<td width=\"4\" bgcolor=\"#667EEA\"></td>"
          "<td style=\"padding-left:16px; color:#9CA3AF;\">",
          "</td></tr></table>"}},
        {"code",
         {"<span style=\"background-color:#16213E; color:#10B981; font-family:monospace;\">", "</span>"}},
        {"pre",
         {"<table width=\"100%\" cellspacing=\"0\" cellpadding=\"12\" bgcolor=\"#16213E\" "
          "style=\"margin-bottom:12px;\"><tr><td>"
          "<pre style=\"margin:0; color:#10B981; font-family:monospace;\">",
          "</pre></td></tr></table>"}},
        {"a", {"<span style=\"color:#667EEA; text-decoration:underline;\">", "</span>"}},
    };
    return forms;
}

} // namespace

QString sanitizeRichHtml(const QString& html)
{
    QString out =
        QStringLiteral("<div style=\"font-size:16px; line-height:150%; color:#ffffff; margin:0;\">");
    // The inline styles make the output longer than the input; this is only a capacity hint.
    out.reserve(html.size() * 2);
    // Open elements of the output, so that a stray closing tag closes nothing of the program's
    // own markup and everything left open is closed at the end.
    QList<QString> open;
    // Must not be called with nothing open, as takeLast() needs an element; both loops below test
    // for that first.
    const auto closeLast = [&out, &open] {
        const QString name = open.takeLast();
        const auto form = richForms().constFind(name);
        out += form != richForms().cend() ? form->close : QLatin1String("</") + name + QLatin1Char('>');
    };
    walkHtml(
        html, [&out](const QString& text) { out += text; },
        [&out, &open, &closeLast](const QString& name, bool closing) {
            // A break has no closing tag and so never enters the list of open elements.
            if (name == QLatin1String("br")) {
                out += QLatin1String("<br>");
                return;
            }
            const auto form = richForms().constFind(name);
            if (!closing) {
                open.append(name);
                out += form != richForms().cend() ? form->open : QLatin1Char('<') + name + QLatin1Char('>');
                return;
            }
            // Closes the nearest element of this name and whatever was opened inside it. For
            // "<b><i>x</b></i>" the "</b>" closes i and then b, and the "</i>" finds nothing to
            // close.
            const qsizetype at = open.lastIndexOf(name);
            if (at < 0)
                return;
            while (open.size() > at)
                closeLast();
        });
    while (!open.isEmpty())
        closeLast();
    // The wrapping div is not in the list, so a "</div>" in the body cannot close it early.
    out += QLatin1String("</div>");
    return out;
}
