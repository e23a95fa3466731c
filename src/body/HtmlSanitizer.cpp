#include "HtmlSanitizer.h"

#include "HtmlWalk.h"
#include "NoteHtml.h"
#include "base/Palette.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <map>

using htmlwalk::walkHtml;

namespace {

// Appends text with "<" and ">" written as entities.
void appendEscaped(QString& out, QStringView text)
{
    qsizetype from = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != QLatin1Char('<') && c != QLatin1Char('>'))
            continue;
        out += text.mid(from, i - from);
        out += c == QLatin1Char('<') ? QLatin1String("&lt;") : QLatin1String("&gt;");
        from = i + 1;
    }
    out += text.mid(from);
}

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
    // Every block starts a line of its own, whatever element it is: the text engine of styled text
    // knows few of them, and would run a quote into the next paragraph. The break is written
    // before the next text, so that empty blocks add no empty lines.
    bool breakDue = false;
    // After a table cell or an image: a blank before the next text on the same line.
    bool blankDue = false;
    const auto beginLine = [&out, &breakDue, &blankDue] {
        const bool lineEnded = out.isEmpty() || out.endsWith(QLatin1String("<br>"));
        if (std::exchange(breakDue, false) && !lineEnded)
            out += QLatin1String("<br>");
        else if (blankDue && !lineEnded && !out.back().isSpace())
            out += QLatin1Char(' ');
        blankDue = false;
    };
    // List items read as "• " or their number.
    struct List {
        bool ordered;
        int items = 0;
    };
    QList<List> lists;
    int preformatted = 0;
    walkHtml(
        html,
        [&](QStringView text) {
            if (preformatted == 0) {
                if (breakDue && std::all_of(text.begin(), text.end(), [](QChar c) { return c.isSpace(); }))
                    return;
                beginLine();
                appendEscaped(out, text);
                return;
            }
            // Lines of preformatted text stay lines.
            const QList<QStringView> lines = text.split(QLatin1Char('\n'));
            for (qsizetype i = 0; i < lines.size(); ++i) {
                if (i > 0)
                    out += QLatin1String("<br>");
                beginLine();
                appendEscaped(out, lines[i]);
            }
        },
        [&](const QString& name, bool closing, QStringView) {
            if (htmlwalk::isCellTag(name) || name == QLatin1String("img")) {
                blankDue = true;
                return;
            }
            if (htmlwalk::structureTags().contains(name)) {
                breakDue = true;
                return;
            }
            const bool block = name == QLatin1String("br") || name == QLatin1String("li") ||
                               name == QLatin1String("ul") || name == QLatin1String("ol") ||
                               name == QLatin1String("pre") || name == QLatin1String("p") ||
                               name == QLatin1String("div") || name == QLatin1String("blockquote") ||
                               (name.size() == 2 && name[0] == QLatin1Char('h') && name[1].isDigit());
            // An inline element opens on the line its text goes to.
            if (!block && !closing)
                beginLine();
            if (name == QLatin1String("a")) {
                // Drawn like a link, going nowhere.
                out += closing ? QLatin1String("</u>") : QLatin1String("<u>");
            } else if (name == QLatin1String("br")) {
                out += QLatin1String("<br>");
                breakDue = false;
            } else if (name.size() == 2 && name[0] == QLatin1Char('h') && name[1].isDigit()) {
                // A heading is a bold line: its own sizes would not fit the card's lines.
                if (closing) {
                    out += QLatin1String("</b>");
                    breakDue = true;
                } else {
                    breakDue = true;
                    beginLine();
                    out += QLatin1String("<b>");
                }
            } else if (name == QLatin1String("li")) {
                breakDue = true;
                if (!closing) {
                    beginLine();
                    if (!lists.isEmpty() && lists.last().ordered)
                        out += QString::number(++lists.last().items) + QLatin1String(". ");
                    else
                        out += QStringLiteral("• ");
                }
            } else if (name == QLatin1String("ul") || name == QLatin1String("ol")) {
                breakDue = true;
                if (!closing)
                    lists.append(List{name == QLatin1String("ol")});
                else if (!lists.isEmpty())
                    lists.removeLast();
            } else if (name == QLatin1String("pre")) {
                breakDue = true;
                preformatted = std::max(0, preformatted + (closing ? -1 : 1));
            } else if (name == QLatin1String("p") || name == QLatin1String("div") ||
                       name == QLatin1String("blockquote")) {
                breakDue = true;
            } else {
                out += (closing ? QLatin1String("</") : QLatin1String("<")) + name + QLatin1Char('>');
            }
        });
    chopTrailingBreaks(out);
    return out;
}

namespace {

// Markup with the look's colours in place of their names ({text}, {primary}, {muted}, {field},
// {success}, {border}): the palette's on screen, dark ones on white paper.
QString themed(QString markup, RichLook look)
{
    static const std::pair<QLatin1String, QColor> screen[] = {
        {QLatin1String("{text}"), palette::text},       {QLatin1String("{primary}"), palette::primary},
        {QLatin1String("{muted}"), palette::mutedText}, {QLatin1String("{field}"), palette::fieldFill},
        {QLatin1String("{success}"), palette::success}, {QLatin1String("{border}"), palette::border}};
    static const std::pair<QLatin1String, QColor> paper[] = {
        {QLatin1String("{text}"), QColor(0x11, 0x18, 0x27)},
        {QLatin1String("{primary}"), QColor(0x3B, 0x4F, 0xC4)},
        {QLatin1String("{muted}"), QColor(0x4B, 0x55, 0x63)},
        {QLatin1String("{field}"), QColor(0xF1, 0xF3, 0xF6)},
        {QLatin1String("{success}"), QColor(0x04, 0x6C, 0x4E)},
        {QLatin1String("{border}"), QColor(0x9C, 0xA3, 0xAF)}};
    for (const auto& [name, colour] : look == RichLook::Paper ? paper : screen)
        markup.replace(name, colour.name().toUpper());
    return markup;
}

// Opening and closing markup of each styled element of the note view.
struct RichForm {
    RichForm(const std::pair<const char*, const char*>& markup, RichLook look)
        : open(themed(QString::fromUtf8(markup.first), look)), close(QString::fromUtf8(markup.second))
    {
    }
    QString open;
    QString close;
};

using RawForms = QHash<QString, std::pair<const char*, const char*>>;

// Both looks of a table of forms, made once.
const QHash<QString, RichForm>& formsFor(const RawForms& raw, RichLook look)
{
    const auto build = [&raw](RichLook each) {
        QHash<QString, RichForm> forms;
        for (auto it = raw.cbegin(); it != raw.cend(); ++it)
            forms.insert(it.key(), RichForm(it.value(), each));
        return forms;
    };
    // A map: what it holds stays in place while other tables are added.
    static std::map<const RawForms*, std::pair<QHash<QString, RichForm>, QHash<QString, RichForm>>> made;
    auto found = made.find(&raw);
    if (found == made.end())
        found = made.emplace(&raw, std::pair{build(RichLook::Screen), build(RichLook::Paper)}).first;
    return look == RichLook::Paper ? found->second.second : found->second.first;
}

// Every block carries the body's line height itself: the text engine gives a block only its own,
// and a run of text between two blocks becomes a block with none.
#define VELMOR_BLOCK "line-height:150%; color:{text}; "

const QHash<QString, RichForm>& richForms(RichLook look)
{
    // Headings are paragraphs with the table's sizes: the engine's own heading elements scale the
    // size by a step of their own that overrides an inline size.
    static const RawForms forms{
        {"p", {"<p style=\"margin-top:0; margin-bottom:12px; " VELMOR_BLOCK "\">", "</p>"}},
        {"h1",
         {"<p style=\"font-size:24px; font-weight:700; margin-top:0; margin-bottom:16px; " VELMOR_BLOCK "\">",
          "</p>"}},
        {"h2",
         {"<p style=\"font-size:20px; font-weight:700; margin-top:0; margin-bottom:12px; " VELMOR_BLOCK "\">",
          "</p>"}},
        {"h3",
         {"<p style=\"font-size:18px; font-weight:700; margin-top:0; margin-bottom:10px; " VELMOR_BLOCK "\">",
          "</p>"}},
        {"div", {"<div style=\"" VELMOR_BLOCK "\">", "</div>"}},
        {"strong", {"<span style=\"font-weight:700; color:{text};\">", "</span>"}},
        {"b", {"<span style=\"font-weight:700; color:{text};\">", "</span>"}},
        {"em", {"<span style=\"font-style:italic; color:{text};\">", "</span>"}},
        {"i", {"<span style=\"font-style:italic; color:{text};\">", "</span>"}},
        {"ul", {"<ul style=\"margin-top:0; margin-bottom:12px; " VELMOR_BLOCK "\">", "</ul>"}},
        {"ol", {"<ol style=\"margin-top:0; margin-bottom:12px; " VELMOR_BLOCK "\">", "</ol>"}},
        {"li", {"<li style=\"margin-bottom:4px; " VELMOR_BLOCK "\">", "</li>"}},
        // A one-row table: a 4 px cell in the accent colour is the quote's left bar.
        {"blockquote",
         {"<table cellspacing=\"0\" cellpadding=\"0\" style=\"margin-bottom:12px;\"><tr>"
          "<td width=\"4\" bgcolor=\"{primary}\"></td>"
          "<td style=\"padding-left:16px; line-height:150%; color:{muted};\">",
          "</td></tr></table>"}},
        {"code",
         {"<span style=\"background-color:{field}; color:{success}; font-family:monospace;\">", "</span>"}},
        {"pre",
         {"<table width=\"100%\" cellspacing=\"0\" cellpadding=\"12\" bgcolor=\"{field}\" "
          "style=\"margin-bottom:12px;\"><tr><td>"
          "<pre style=\"margin:0; line-height:150%; color:{success}; font-family:monospace;\">",
          "</pre></td></tr></table>"}},
        {"a", {"<span style=\"color:{primary}; text-decoration:underline;\">", "</span>"}},
        {"table",
         {"<table cellspacing=\"0\" cellpadding=\"6\" border=\"1\" style=\"border-color:{border}; "
          "border-style:solid; border-collapse:collapse; margin-bottom:12px;\">",
          "</table>"}},
        {"tr", {"<tr>", "</tr>"}},
        {"td", {"<td style=\"" VELMOR_BLOCK "\">", "</td>"}},
        {"th", {"<td style=\"font-weight:700; " VELMOR_BLOCK "\">", "</td>"}},
        {"caption", {"<tr><td style=\"font-style:italic; " VELMOR_BLOCK "\">", "</td></tr>"}},
    };
    return formsFor(forms, look);
}
#undef VELMOR_BLOCK

// Elements that make blocks of their own; text beside them needs a block of the program's own.
bool isBlock(const QString& name)
{
    static const QSet<QString> blocks{"p",  "div", "h1",         "h2",  "h3",    "h4",      "h5", "h6", "ul",
                                      "ol", "li",  "blockquote", "pre", "table", "caption", "tr", "td", "th"};
    return blocks.contains(name);
}

// The parts of a table that the engine draws only inside a table.
bool isTablePart(const QString& name)
{
    return name == QLatin1String("tr") || name == QLatin1String("caption") || htmlwalk::isCellTag(name);
}

// Element names as the view draws them: the blocks of other editors are divisions, a table's row
// groups are left to its rows.
const QString& viewName(const QString& name)
{
    static const QString division = QStringLiteral("div");
    static const QString none;
    if (name == QLatin1String("thead") || name == QLatin1String("tbody") || name == QLatin1String("tfoot"))
        return none;
    if (htmlwalk::structureTags().contains(name) && !htmlwalk::isTableTag(name) &&
        name != QLatin1String("hr") && name != QLatin1String("img"))
        return division;
    return name;
}

// An image is never loaded: it is named, with its description.
QString imageStandIn(QStringView attributes, RichLook look)
{
    const QString alt = notehtml::attributeValue(attributes, QLatin1String("alt")).simplified();
    QString out = themed(QStringLiteral("<span style=\"color:{muted};\">["), look);
    out += alt.isEmpty() ? QStringLiteral("Görsel") : QStringLiteral("Görsel: ");
    appendEscaped(out, alt);
    out += QLatin1String("]</span>");
    return out;
}

// Quotes and code blocks are drawn as tables, and the engine's layout time grows steeply with the
// nesting of tables: past a few levels they are drawn without their frame.
constexpr int maxFramedNesting = 4;

bool isFramed(const QString& name)
{
    return name == QLatin1String("blockquote") || name == QLatin1String("pre") ||
           name == QLatin1String("table");
}

const RichForm& unframedForm(const QString& name, RichLook look)
{
    static const RawForms forms{
        {"blockquote", {"<div style=\"margin-left:20px; line-height:150%; color:{muted};\">", "</div>"}},
        {"pre",
         {"<pre style=\"margin:0; line-height:150%; color:{success}; font-family:monospace;\">", "</pre>"}},
        // A table past the nesting limit, or its parts outside a drawn table: a row per line,
        // cells apart.
        {"table", {"<div style=\"margin-bottom:12px; line-height:150%;\">", "</div>"}},
        {"tr", {"<div style=\"line-height:150%;\">", "</div>"}},
        {"caption", {"<div style=\"line-height:150%;\">", "</div>"}},
        {"td", {"<span>", "</span> "}},
        {"th", {"<span>", "</span> "}},
    };
    const QHash<QString, RichForm>& made = formsFor(forms, look);
    const auto found = made.constFind(name);
    return found != made.cend() ? *found : *made.constFind(QStringLiteral("blockquote"));
}

bool isBlank(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.isSpace(); });
}

} // namespace

QString sanitizeRichHtml(const QString& html, RichLook look)
{
    QString out = themed(
        QStringLiteral("<div style=\"font-size:16px; line-height:150%; color:{text}; margin:0;\">"), look);
    out.reserve(html.size() * 2);
    // Open elements of the output, so that a stray closing tag closes nothing of the program's
    // own markup and everything left open is closed at the end; for each, whether a block has
    // been opened inside it (text after that is a block of its own).
    struct Open {
        QString name;
        bool hadBlock = false;
        bool unframed = false;
    };
    QList<Open> open;
    // Where the block elements among them stand, and how many of each name are open: a note of
    // thousands of unclosed tags must not cost a walk down the whole list for every tag.
    QList<qsizetype> blocks;
    QHash<QString, int> openCount;
    const auto push = [&open, &blocks, &openCount](Open element) {
        if (isBlock(element.name))
            blocks.append(open.size());
        ++openCount[element.name];
        open.append(std::move(element));
    };
    int framed = 0;
    // The tables open, innermost last: whether each is drawn as a table.
    QList<bool> tables;
    const auto closeLast = [&out, &open, &blocks, &openCount, &framed, &tables, look] {
        const Open last = open.takeLast();
        if (!blocks.isEmpty() && blocks.last() == open.size())
            blocks.removeLast();
        --openCount[last.name];
        if (last.name == QLatin1String("table") && !tables.isEmpty())
            tables.removeLast();
        if (last.unframed) {
            out += unframedForm(last.name, look).close;
            return;
        }
        if (isFramed(last.name))
            --framed;
        const auto form = richForms(look).constFind(last.name);
        out +=
            form != richForms(look).cend() ? form->close : QLatin1String("</") + last.name + QLatin1Char('>');
    };
    // A block of the program's own around text that would otherwise have no line height; it holds
    // the elements opened after it, and ends with them.
    bool wrapping = false;
    qsizetype wrapDepth = 0;
    const auto endWrap = [&out, &open, &wrapping, &wrapDepth, &closeLast] {
        if (!std::exchange(wrapping, false))
            return;
        while (open.size() > wrapDepth)
            closeLast();
        out += QLatin1String("</div>");
    };
    const auto beginText = [&out, &open, &blocks, &wrapping, &wrapDepth] {
        if (wrapping)
            return;
        // At the top, or after a block inside the innermost one.
        if (blocks.isEmpty() || open[blocks.last()].hadBlock) {
            out += QLatin1String("<div style=\"line-height:150%;\">");
            wrapping = true;
            wrapDepth = open.size();
        }
    };
    walkHtml(
        html,
        [&out, &wrapping, &beginText](QStringView text) {
            // Blanks between blocks are no text of their own.
            if (!wrapping && isBlank(text)) {
                out += text;
                return;
            }
            beginText();
            appendEscaped(out, text);
        },
        [&](const QString& walkedName, bool closing, QStringView attributes) {
            const QString& name = viewName(walkedName);
            if (name.isEmpty())
                return;
            const bool block = isBlock(name) || name == QLatin1String("hr");
            if (block)
                endWrap();
            else if (!closing)
                beginText();
            if (name == QLatin1String("br") || name == QLatin1String("hr")) {
                out += QLatin1Char('<') + name + QLatin1Char('>');
                return;
            }
            if (name == QLatin1String("img")) {
                if (!closing)
                    out += imageStandIn(attributes, look);
                return;
            }
            const auto form = richForms(look).constFind(name);
            if (!closing) {
                if (block && !blocks.isEmpty())
                    open[blocks.last()].hadBlock = true;
                const bool outsideTable = isTablePart(name) && (tables.isEmpty() || !tables.last());
                if ((isFramed(name) && framed >= maxFramedNesting) || outsideTable) {
                    if (name == QLatin1String("table"))
                        tables.append(false);
                    push({name, false, true});
                    out += unframedForm(name, look).open;
                    return;
                }
                if (name == QLatin1String("table"))
                    tables.append(true);
                if (isFramed(name))
                    ++framed;
                push({name});
                out +=
                    form != richForms(look).cend() ? form->open : QLatin1Char('<') + name + QLatin1Char('>');
                return;
            }
            if (openCount.value(name) == 0)
                return;
            qsizetype at = -1;
            for (qsizetype i = open.size() - 1; i >= 0 && at < 0; --i) {
                if (open[i].name == name)
                    at = i;
            }
            if (at < 0)
                return;
            // An element opened before the program's block ends it.
            if (wrapping && at < wrapDepth)
                endWrap();
            while (open.size() > at)
                closeLast();
        });
    endWrap();
    while (!open.isEmpty())
        closeLast();
    out += QLatin1String("</div>");
    return out;
}
