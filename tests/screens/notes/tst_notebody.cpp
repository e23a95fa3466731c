// A note body as formatted text: read into a document and written back (the round trip of every kept
// element, hostile input, Turkish text), and the editor behind the text area: formatting, links,
// undo, bodies sent as they came.
#include "TestMain.h"
#include "screens/notes/NoteBodyEditor.h"
#include "screens/notes/NoteHtml.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

#include <functional>

Q_DECLARE_METATYPE(std::function<void(NoteBodyEditor&)>)

// The test's own names, apart from those of the tests compiled beside it.
namespace tst_notebody {

namespace {

QString roundTrip(const QString& body)
{
    QTextDocument document;
    QTextCursor cursor(&document);
    notehtml::load(cursor, body);
    return notehtml::write(document, !notehtml::isHtml(body));
}

// An editor on a document of its own, as the text area gives it.
struct Editing {
    QTextDocument document;
    NoteBodyEditor editor;

    explicit Editing(const QString& body)
    {
        editor.setBody(body);
        editor.setTextDocument(&document);
    }
    int find(const QString& text) const { return int(document.toPlainText().indexOf(text)); }
    void selectText(const QString& text)
    {
        const int at = find(text);
        editor.select(at, at + int(text.size()));
    }
    // Typing at the cursor, as the text area does it.
    void type(const QString& text)
    {
        if (editor.typeWithChosenFormat(text)) {
            editor.setCursorPosition(editor.cursorPosition() + int(text.size()));
            return;
        }
        QTextCursor cursor(&document);
        cursor.setPosition(editor.cursorPosition());
        cursor.insertText(text);
        editor.setCursorPosition(cursor.position());
        QCoreApplication::processEvents();
    }
};

} // namespace

class TestNoteBody : public QObject {
    Q_OBJECT
private slots:
    void roundTrip_data();
    void roundTrip();
    void secondRoundGivesTheSameBytes();
    void unchangedBodyIsSentAsItCame();
    void formatting_data();
    void formatting();
    void formatChosenWithoutSelectionAppliesToWhatIsTyped();
    void linksTakeOnlySafeAddresses_data();
    void linksTakeOnlySafeAddresses();
    void bodySetFromOutsideIsOneUndoStep();
    void sourceChangesWaitForTheFormattedView();
    void pastedHtmlIsReadAsABody();
};

void TestNoteBody::roundTrip_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("saved");

    QTest::newRow("inline elements")
        << QStringLiteral("<p><b>k</b> <strong>s</strong> <i>i</i> <em>e</em> <u>u</u> <s>s</s> "
                          "<strike>t</strike> <del>d</del> "
                          "<code>c</code> <tt>t</tt> H<sub>2</sub>O x<sup>2</sup> <small>k</small> "
                          "<big>b</big> <span>sp</span></p>")
        << QStringLiteral("<p><b>k</b> <b>s</b> <i>i</i> <i>e</i> <u>u</u> <s>s</s> <s>t</s> "
                          "<s>d</s> <code>c</code> <code>t</code> H<sub>2</sub>O x<sup>2</sup> "
                          "<small>k</small> <big>b</big> sp</p>");
    QTest::newRow("headings, div and br")
        << QStringLiteral("<h1>Bir</h1><h2>İki</h2><h3>Üç</h3><h4>4</h4><h5>5</h5><h6>6</h6>"
                          "<div>satır 1<br>satır 2<br/>satır 3</div>")
        << QStringLiteral("<h1>Bir</h1><h2>İki</h2><h3>Üç</h3><h4>4</h4><h5>5</h5><h6>6</h6>"
                          "<p>satır 1<br>satır 2<br>satır 3</p>");
    QTest::newRow("nested lists")
        << QStringLiteral("<ul><li>a<ul><li>b</li><li>c<ol><li>d</li></ol></li></ul></li><li>e</li></ul>"
                          "<ol><li>1</li><li>2</li></ol>")
        << QStringLiteral("<ul><li>a<ul><li>b</li><li>c<ol><li>d</li></ol></li></ul></li><li>e</li></ul>"
                          "<ol><li>1</li><li>2</li></ol>");
    QTest::newRow("quote holding paragraphs, a list and a quote")
        << QStringLiteral(
               "<blockquote><p>q1</p><p>q2</p><ul><li>l</li></ul><blockquote>iç</blockquote></blockquote>")
        << QStringLiteral("<blockquote><p>q1</p><p>q2</p><ul><li>l</li></ul><blockquote><p>iç</p></"
                          "blockquote></blockquote>");
    QTest::newRow("preformatted lines")
        << QStringLiteral("<pre>satır 1\n  girintili &lt;x&gt;\n\n\tson</pre><p>sonra</p>")
        << QStringLiteral("<pre>satır 1\n  girintili &lt;x&gt;\n\n\tson</pre><p>sonra</p>");
    QTest::newRow("preformatted starting with an empty line")
        << QStringLiteral("<pre>\n\nikinci</pre>") << QStringLiteral("<pre>\n\nikinci</pre>");
    QTest::newRow("formatting inside each other")
        << QStringLiteral("<p><a href=\"https://a.com\"><b>kalın <i>bağlantı</i></b></a> <i><b>x</b></i></p>")
        << QStringLiteral(
               "<p><a href=\"https://a.com\"><b>kalın <i>bağlantı</i></b></a> <b><i>x</i></b></p>");
    QTest::newRow("Turkish and emoji")
        << QStringLiteral("<p>Çığ öğün, şİı ĞÜ 👋🏽 ✓ 家</p>")
        << QStringLiteral("<p>Çığ öğün, şİı ĞÜ 👋🏽 ✓ 家</p>");
    QTest::newRow("entities")
        << QStringLiteral(
               "<p>a &amp; b &lt;c&gt; &quot;q&quot; &#39;x&#39; &copy; &#x1F600; &#0; &bogus; &nbsp;</p>")
        << QStringLiteral("<p>a &amp; b &lt;c&gt; \"q\" 'x' © 😀 \uFFFD &amp;bogus; &nbsp;</p>");
    QTest::newRow("links with hostile schemes")
        << QStringLiteral(
               "<p><a href=\"https://ornek.com/a?b=1&amp;c=2\">ok</a> <a href=\"javascript:alert(1)\">js</a> "
               "<a href=\"JaVaScRiPt&#58;x\">ent</a> <a href=\" java\tscript:x\">tab</a> "
               "<a href=\"data:text/html,x\">data</a> <a href='mailto:a@b.c'>posta</a> "
               "<a href=\"//kotu.com\">göreli</a> <a href=\"https://\">boş</a> <a>yok</a></p>")
        << QStringLiteral("<p><a href=\"https://ornek.com/a?b=1&amp;c=2\">ok</a> js ent tab data "
                          "<a href=\"mailto:a@b.c\">posta</a> göreli boş yok</p>");
    QTest::newRow("hostile elements and attributes")
        << QStringLiteral("<p onclick=\"x()\" style=\"color:red\">t<img src=\"file:///etc/passwd\">"
                          "<script>alert(1)</script><style>p{}</style><iframe src=x>i</iframe>"
                          "<font color=red>f</font><table><tr><td>h</td></tr></table></p>")
        << QStringLiteral("<p>tfh</p>");
    QTest::newRow("empty paragraphs") << QStringLiteral("<p>a</p><p></p><p>b</p><p></p>")
                                      << QStringLiteral("<p>a</p><p></p><p>b</p><p></p>");
    QTest::newRow("blanks fold, kept ones stay")
        << QStringLiteral("<p>  a \n  b  </p>\n\n<p>c&nbsp;&nbsp;d</p>")
        << QStringLiteral("<p>a b</p><p>c&nbsp;&nbsp;d</p>");
    QTest::newRow("text outside any block")
        << QStringLiteral("Merhaba <b>dünya</b>") << QStringLiteral("<p>Merhaba <b>dünya</b></p>");
    QTest::newRow("unclosed elements")
        << QStringLiteral("<p><b>a</p><p>b") << QStringLiteral("<p><b>a</b></p><p><b>b</b></p>");
    QTest::newRow("plain text stays plain")
        << QStringLiteral("satır 1\n\n  satır 3 ") << QStringLiteral("satır 1\n\n  satır 3 ");
    QTest::newRow("plain text with a lone <") << QStringLiteral("1 < 2") << QStringLiteral("1 < 2");
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("empty paragraph alone") << QStringLiteral("<p></p>") << QString();
}

void TestNoteBody::roundTrip()
{
    QFETCH(QString, body);
    QFETCH(QString, saved);
    QCOMPARE(::tst_notebody::roundTrip(body), saved);
}

void TestNoteBody::secondRoundGivesTheSameBytes()
{
    // Bodies that the first save rewrites, saved again as the next opening of the note would.
    const QStringList bodies{
        QStringLiteral("<ul><li>a<ul><li>b</li></ul>c</li></ul>"),
        QStringLiteral("<ul><li><p>a</p><p>b</p></li><li><h2>x</h2><pre>k\nod</pre></li></ul>"),
        QStringLiteral("<b>a <i>b</b> c</i> d"),
        QStringLiteral("<pre><b>x\ny</b></pre><pre>z</pre>"),
        QStringLiteral("<blockquote><ul><li>a</li></ul></blockquote><ul><li>b</li></ul>"),
        QStringLiteral("<p>a <b> b</b> </p><p> <br> x <br></p>"),
        QStringLiteral("<ol><ol><ol><ol><ol><ol><ol><ol><ol><ol><li>derin</li></ol></ol></ol></ol></ol></"
                       "ol></ol></ol></ol></ol>"),
    };
    for (const QString& body : bodies) {
        const QString first = ::tst_notebody::roundTrip(body);
        QCOMPARE(::tst_notebody::roundTrip(first), first);
    }
}

void TestNoteBody::unchangedBodyIsSentAsItCame()
{
    const QString stored = QStringLiteral("<P>Merhaba</P>\n<ul><li>bir<li>iki</ul>");
    Editing e(stored);
    QCOMPARE(e.editor.body(), stored);
    QSignalSpy edited(&e.editor, &NoteBodyEditor::bodyEdited);
    // A change taken back: the body is what came, not a rewrite of it.
    e.editor.setCursorPosition(e.find(QStringLiteral("Merhaba")) + 7);
    e.type(QStringLiteral("!"));
    QCOMPARE(e.editor.body(), QStringLiteral("<p>Merhaba!</p><ul><li>bir</li><li>iki</li></ul>"));
    e.document.undo();
    QCOMPARE(e.editor.body(), stored);
    QCOMPARE(edited.size(), 2);
}

void TestNoteBody::formatting_data()
{
    QTest::addColumn<std::function<void(NoteBodyEditor&)>>("action");
    QTest::addColumn<QString>("saved");
    using Action = std::function<void(NoteBodyEditor&)>;
    QTest::newRow("bold") << Action([](NoteBodyEditor& e) { e.toggleBold(); })
                          << QStringLiteral("<p>Merhaba <b>dünya</b></p>");
    QTest::newRow("italic") << Action([](NoteBodyEditor& e) { e.toggleItalic(); })
                            << QStringLiteral("<p>Merhaba <i>dünya</i></p>");
    QTest::newRow("underline") << Action([](NoteBodyEditor& e) { e.toggleUnderline(); })
                               << QStringLiteral("<p>Merhaba <u>dünya</u></p>");
    QTest::newRow("strike") << Action([](NoteBodyEditor& e) { e.toggleStrike(); })
                            << QStringLiteral("<p>Merhaba <s>dünya</s></p>");
    QTest::newRow("code") << Action([](NoteBodyEditor& e) { e.toggleCode(); })
                          << QStringLiteral("<p>Merhaba <code>dünya</code></p>");
    QTest::newRow("bold twice") << Action([](NoteBodyEditor& e) {
        e.toggleBold();
        e.toggleBold();
    }) << QStringLiteral("Merhaba dünya");
    QTest::newRow("link") << Action([](NoteBodyEditor& e) {
        QVERIFY(e.applyLink(QStringLiteral("ornek.com")));
    }) << QStringLiteral("<p>Merhaba <a href=\"https://ornek.com\">dünya</a></p>");
    QTest::newRow("heading 1") << Action([](NoteBodyEditor& e) { e.toggleHeading(1); })
                               << QStringLiteral("<h1>Merhaba dünya</h1>");
    QTest::newRow("heading 3, then 2") << Action([](NoteBodyEditor& e) {
        e.toggleHeading(3);
        e.toggleHeading(2);
    }) << QStringLiteral("<h2>Merhaba dünya</h2>");
    QTest::newRow("heading back to text") << Action([](NoteBodyEditor& e) {
        e.toggleHeading(2);
        e.toggleHeading(2);
    }) << QStringLiteral("Merhaba dünya");
    QTest::newRow("bullet list") << Action([](NoteBodyEditor& e) { e.toggleBulletList(); })
                                 << QStringLiteral("<ul><li>Merhaba dünya</li></ul>");
    QTest::newRow("numbered list") << Action([](NoteBodyEditor& e) { e.toggleNumberedList(); })
                                   << QStringLiteral("<ol><li>Merhaba dünya</li></ol>");
    QTest::newRow("bullets, then numbers") << Action([](NoteBodyEditor& e) {
        e.toggleBulletList();
        e.toggleNumberedList();
    }) << QStringLiteral("<ol><li>Merhaba dünya</li></ol>");
    QTest::newRow("quote") << Action([](NoteBodyEditor& e) { e.toggleQuote(); })
                           << QStringLiteral("<blockquote><p>Merhaba dünya</p></blockquote>");
    QTest::newRow("code block") << Action([](NoteBodyEditor& e) { e.toggleCodeBlock(); })
                                << QStringLiteral("<pre>Merhaba dünya</pre>");
    QTest::newRow("heading, then list") << Action([](NoteBodyEditor& e) {
        e.toggleHeading(1);
        e.toggleBulletList();
    }) << QStringLiteral("<ul><li>Merhaba dünya</li></ul>");
}

void TestNoteBody::formatting()
{
    QFETCH(std::function<void(NoteBodyEditor&)>, action);
    QFETCH(QString, saved);
    // A plain note: it stays plain until something is formatted.
    Editing e(QStringLiteral("Merhaba dünya"));
    e.selectText(QStringLiteral("dünya"));
    action(e.editor);
    QCOMPARE(e.editor.body(), saved);
    // Every change is one undo step away from the note as it came.
    while (e.document.isUndoAvailable())
        e.document.undo();
    QCOMPARE(e.editor.body(), QStringLiteral("Merhaba dünya"));
}

void TestNoteBody::formatChosenWithoutSelectionAppliesToWhatIsTyped()
{
    Editing e(QStringLiteral("<p>Merhaba</p>"));
    e.editor.setCursorPosition(e.find(QStringLiteral("Merhaba")) + 7);
    e.editor.toggleBold();
    QVERIFY(e.editor.bold());
    e.type(QStringLiteral(" dünya"));
    QTRY_COMPARE(e.editor.body(), QStringLiteral("<p>Merhaba<b> dünya</b></p>"));
    // Typing on keeps it; the typing and its format are undone together.
    e.type(QStringLiteral("!"));
    QTRY_COMPARE(e.editor.body(), QStringLiteral("<p>Merhaba<b> dünya!</b></p>"));
    e.document.undo();
    QCOMPARE(e.editor.body(), QStringLiteral("<p>Merhaba</p>"));
    // A format chosen, then the cursor moved elsewhere: nothing is kept for later.
    e.editor.setCursorPosition(1);
    e.editor.toggleItalic();
    e.editor.setCursorPosition(3);
    e.type(QStringLiteral("x"));
    QCOMPARE(e.editor.body(), QStringLiteral("<p>Merxhaba</p>"));
}

void TestNoteBody::linksTakeOnlySafeAddresses_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("address"); // empty: refused
    QTest::newRow("bare host") << QStringLiteral("ornek.com/yol?a=1")
                               << QStringLiteral("https://ornek.com/yol?a=1");
    QTest::newRow("http") << QStringLiteral(" http://ornek.com ") << QStringLiteral("http://ornek.com");
    QTest::newRow("mail address") << QStringLiteral("ayse@ornek.com")
                                  << QStringLiteral("mailto:ayse@ornek.com");
    QTest::newRow("javascript") << QStringLiteral("javascript:alert(1)") << QString();
    QTest::newRow("javascript with a tab") << QStringLiteral("java\tscript:alert(1)") << QString();
    QTest::newRow("data") << QStringLiteral("data:text/html;base64,PHNjcmlwdD4=") << QString();
    QTest::newRow("file") << QStringLiteral("file:///etc/passwd") << QString();
    QTest::newRow("blank") << QStringLiteral("   ") << QString();
}

void TestNoteBody::linksTakeOnlySafeAddresses()
{
    QFETCH(QString, typed);
    QFETCH(QString, address);
    QCOMPARE(NoteBodyEditor::normalizedLinkAddress(typed), address);
    Editing e(QStringLiteral("<p>bağlantı</p>"));
    e.selectText(QStringLiteral("bağlantı"));
    QCOMPARE(e.editor.applyLink(typed), !address.isEmpty());
    if (address.isEmpty()) {
        QCOMPARE(e.editor.body(), QStringLiteral("<p>bağlantı</p>"));
        return;
    }
    QCOMPARE(e.editor.link(), address);
    e.editor.removeLink();
    QCOMPARE(e.editor.body(), QStringLiteral("<p>bağlantı</p>"));
}

void TestNoteBody::bodySetFromOutsideIsOneUndoStep()
{
    // As "Kullan" puts a summary in place of the body.
    Editing e{QString()};
    e.type(QStringLiteral("Uzun bir metin"));
    e.editor.select(0, 4);
    e.editor.toggleBold();
    const QString typed = e.editor.body();
    QCOMPARE(typed, QStringLiteral("<p><b>Uzun</b> bir metin</p>"));
    e.editor.setBody(QStringLiteral("Özet"));
    QCOMPARE(e.editor.body(), QStringLiteral("Özet"));
    QCOMPARE(e.document.toPlainText(), QStringLiteral("Özet"));
    e.document.undo();
    QCOMPARE(e.editor.body(), typed);
    e.document.redo();
    QCOMPARE(e.editor.body(), QStringLiteral("Özet"));
}

void TestNoteBody::sourceChangesWaitForTheFormattedView()
{
    Editing e(QStringLiteral("<p>bir</p>"));
    e.editor.setSourceMode(true);
    e.editor.setBody(QStringLiteral("<p>bir</p><h2>iki</h2>"));
    QCOMPARE(e.document.toPlainText(), QStringLiteral("bir"));
    e.editor.setSourceMode(false);
    QCOMPARE(e.document.toPlainText(), QStringLiteral("bir\niki"));
    QCOMPARE(e.editor.headingLevel(), 0);
    e.editor.setCursorPosition(e.find(QStringLiteral("iki")));
    QCOMPARE(e.editor.headingLevel(), 2);
    QCOMPARE(e.editor.body(), QStringLiteral("<p>bir</p><h2>iki</h2>"));
    e.document.undo();
    QCOMPARE(e.editor.body(), QStringLiteral("<p>bir</p>"));
}

void TestNoteBody::pastedHtmlIsReadAsABody()
{
    Editing e(QStringLiteral("<p>önce sonra</p>"));
    e.editor.setCursorPosition(e.find(QStringLiteral("sonra")));
    e.editor.insertDropped(
        e.editor.cursorPosition(),
        QStringLiteral("<span style=\"color:red\"><b>kalın</b></span><img src=\"http://127.0.0.1:1/x.png\">"
                       "<a href=\"javascript:x\">kötü</a>"),
        QStringLiteral("düz"));
    QCOMPARE(e.editor.body(), QStringLiteral("<p>önce <b>kalın</b>kötüsonra</p>"));
}

} // namespace tst_notebody

VELMOR_TEST_MAIN(tst_notebody::TestNoteBody)
#include "tst_notebody.moc"
