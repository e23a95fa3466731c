// A 100 KB formatted note in the formatted editor: loading it into the editor's document (and the
// document's first full layout, as the text area draws it), saving it (the body written from the
// document, which is also what every keystroke recomputes), one keystroke in its middle (p99 of 300),
// a find over the whole note, and its export as a PDF. Medians of 30 runs, with p10-p90.
// With spell checking on (the system's Turkish dictionary): opening to the first frame, the longest
// slice of the first check that follows, and a keystroke's work with the block checked again.
#include "body/NoteHtml.h"
#include "screens/notes/NoteBodyEditor.h"
#include "screens/notes/NoteExporter.h"
#include "screens/notes/TextFinder.h"
#include "spell/SpellChecker.h"
#include "spell/SpellHighlighter.h"

#include <QAbstractTextDocumentLayout>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Headings, paragraphs with inline formatting and links, lists, quotes and code, to 100 KB.
QString makeBody(qsizetype bytes)
{
    const QString section = QStringLiteral(
        "<h2>Toplantı notları %1</h2>"
        "<p>Toplantıda <b>sürüm planı</b> konuşuldu; <i>hata listesi</i> gözden geçrildi ve "
        "<a href=\"https://ornek.com/plan/%1\">plan sayfası</a> güncellendi. Komut: <code>velmor "
        "--demo</code>.</p>"
        "<ul><li>Müşteri geri bildirimleri toplandı</li><li>Yeni görevler <u>dağıtıldı</u><ul><li>Ayşe: "
        "arayüz</li>"
        "<li>Mehmet: servis</li></ul></li></ul>"
        "<blockquote><p>Karar: sürüm Cuma günü çıkacak. Ek: otomatik kayıt açık kalacak.</p></blockquote>"
        "<ol><li>Derleme</li><li>Test</li><li>Yayın</li></ol>"
        "<pre>cmake -S . -B build\ncmake --build build --target velmor</pre>");
    QString body;
    for (int i = 0; body.toUtf8().size() < bytes; ++i)
        body += section.arg(i);
    return body;
}

struct Spread {
    double median, p10, p90, p99;
};

Spread measure(int runs, const std::function<void()>& prepare, const std::function<void()>& run)
{
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        prepare();
        QElapsedTimer timer;
        timer.start();
        run();
        ms.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms[ms.size() / 10], ms[ms.size() * 9 / 10], ms[ms.size() * 99 / 100]};
}

void report(const char* what, const Spread& s)
{
    std::printf("%-52s median %7.2f ms   p10 %7.2f   p90 %7.2f   p99 %7.2f\n", what, s.median, s.p10, s.p90,
                s.p99);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    constexpr int runs = 30;
    const QString body = makeBody(100 * 1024);
    std::printf("body: %lld bytes of HTML, %lld characters\n", qlonglong(body.toUtf8().size()),
                qlonglong(body.size()));

    std::unique_ptr<QTextDocument> document;
    std::unique_ptr<NoteBodyEditor> editor;
    const auto fresh = [&] {
        editor.reset();
        document = std::make_unique<QTextDocument>();
        QFont font;
        font.setPixelSize(16);
        document->setDefaultFont(font);
        document->setTextWidth(1100);
        editor = std::make_unique<NoteBodyEditor>();
        editor->setTextDocument(document.get());
    };
    std::unique_ptr<QTextDocument> bare;
    report("read into a document (no layout)", measure(
                                                   runs, [&] { bare = std::make_unique<QTextDocument>(); },
                                                   [&] {
                                                       QTextCursor cursor(bare.get());
                                                       notehtml::load(cursor, body);
                                                   }));
    report("load into the editor's document", measure(runs, fresh, [&] { editor->setBody(body); }));
    report("load, then the document's full layout", measure(runs, fresh, [&] {
               editor->setBody(body);
               (void)document->documentLayout()->documentSize();
           }));

    fresh();
    editor->setBody(body);
    QString saved;
    report("save: the body written from the document",
           measure(
               runs, [] {}, [&] { saved = notehtml::write(*document, false); }));
    std::printf("saved: %lld bytes of HTML\n", qlonglong(saved.toUtf8().size()));

    int at = int(document->characterCount() / 2);
    // As the text area types it.
    const auto keystroke = [&] {
        (void)editor->typeWithChosenFormat(QStringLiteral("x"));
        QTextCursor cursor(document.get());
        cursor.setPosition(at++);
        cursor.insertText(QStringLiteral("x"));
    };
    report("one keystroke in the middle (body recomputed)", measure(
                                                                300, [] {}, keystroke));

    // Spell checking on: the dictionary is read before, as the program reads it in the background.
    SpellChecker* checker = SpellChecker::instance();
    checker->setEnabled(true);
    checker->loadNow();
    if (!checker->isReady())
        std::printf("no Turkish dictionary: spell checking not measured\n");
    std::unique_ptr<SpellHighlighter> highlighter;
    const auto freshChecked = [&] {
        highlighter.reset();
        fresh();
    };
    report("spelling on: open to the first frame", measure(runs, freshChecked, [&] {
               editor->setBody(body);
               highlighter = std::make_unique<SpellHighlighter>();
               highlighter->setTextDocument(document.get());
               // The highlighter's first pass and its marks, which the first turn of the loop runs.
               QCoreApplication::sendPostedEvents(highlighter.get(), QEvent::MetaCall);
               (void)document->documentLayout()->documentSize();
           }));
    // The first check, slice by slice.
    std::vector<double> slices;
    QElapsedTimer whole;
    whole.start();
    while (highlighter->isChecking()) {
        QElapsedTimer slice;
        slice.start();
        QCoreApplication::processEvents();
        slices.push_back(double(slice.nsecsElapsed()) / 1e6);
    }
    std::printf(
        "spelling on: first check %.1f ms in %zu turns of the loop, the longest %.2f ms; %lld marks\n",
        double(whole.nsecsElapsed()) / 1e6, slices.size(), *std::max_element(slices.begin(), slices.end()),
        qlonglong(highlighter->marks().size()));
    at = int(document->characterCount() / 2);
    report("spelling on: one keystroke in the middle (block checked)",
           measure(
               300, [] {},
               [&] {
                   keystroke();
                   highlighter->setCursorPosition(at);
                   // The marks, redrawn once per turn of the loop.
                   QCoreApplication::sendPostedEvents(highlighter.get(), QEvent::MetaCall);
               }));

    report("what the editor cannot carry (checked on opening)",
           measure(
               runs, [] {}, [&] { (void)notehtml::uncarriedParts(body); }));

    TextFinder finder;
    finder.setTextDocument(document.get());
    int round = 0;
    report("find over the whole note (every match counted)",
           measure(
               runs, [] {},
               [&] { finder.setQuery(round++ % 2 ? QStringLiteral("sürüm") : QStringLiteral("Karar")); }));
    std::printf("matches: %d\n", finder.count());

    Json note = Json::object();
    note["title"] = "Toplantı notları";
    note["content"] = body.toStdString();
    note["tags"] = "iş, sürüm";
    note["created_at"] = "2026-12-01 09:30:00";
    note["attachments"] = Json::array({Json{{"file_name", "plan.pdf"}}});
    const QVariantMap parts = NoteExporter::partsOf(note);
    // "--pdf FILE" keeps the exported PDF, to look at.
    QTemporaryDir folder;
    const QString path = argc > 2 && qstrcmp(argv[1], "--pdf") == 0
                             ? QString::fromLocal8Bit(argv[2])
                             : folder.filePath(QStringLiteral("not.pdf"));
    report("export as PDF (page made and written)",
           measure(
               5, [] {},
               [&] {
                   const QString error = NoteExporter::writePdf(path, NoteExporter::printableHtml(parts),
                                                                QStringLiteral("Toplantı notları"));
                   if (!error.isEmpty())
                       std::printf("PDF failed: %s\n", qPrintable(error));
               }));
    std::printf("PDF: %lld bytes\n", qlonglong(QFileInfo(path).size()));
    if (argc > 2 && qstrcmp(argv[1], "--pdf") == 0) {
        // And the start of the page as a picture, beside it.
        QTextDocument page;
        page.setHtml(NoteExporter::printableHtml(parts));
        page.setTextWidth(794);
        QImage picture(794, 1123, QImage::Format_RGB32);
        picture.fill(Qt::white);
        QPainter painter(&picture);
        page.drawContents(&painter, QRectF(0, 0, 794, 1123));
        painter.end();
        picture.save(QString::fromLocal8Bit(argv[2]) + QStringLiteral(".png"));
    }
    return 0;
}
