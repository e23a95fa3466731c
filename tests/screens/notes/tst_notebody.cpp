// A note body as formatted text: read into a document and written back (the round trip of every kept
// element, hostile input, Turkish text), and the editor behind the text area: formatting, links,
// undo, bodies sent as they came.
#include "TestMain.h"
#include "body/NoteHtml.h"
#include "screens/notes/NoteBodyEditor.h"
#include "screens/notes/TextFinder.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

#include <functional>

// Checks two layers that turn a note body into formatted text and back: the notehtml functions
// alone, and NoteBodyEditor working on a live QTextDocument. Tests of the first kind load a string
// into a document, write it out and compare the result. Tests of the second kind go through
// Editing, which joins one document to one editor, makes selections, keystrokes or undo steps, and
// then reads the body back. Most expectations are exact strings, so they also fix the form in
// which a changed body is written. Each test builds its own documents; only the clipboard is
// shared with the surroundings.
Q_DECLARE_METATYPE(std::function<void(NoteBodyEditor&)>)

// The test's own names, apart from those of the tests compiled beside it.
namespace tst_notebody {

namespace {

// Goes past the editor: the body is loaded at the start of an empty document and written straight
// out again, so a difference comes from notehtml alone.
QString roundTrip(const QString& body)
{
    QTextDocument document;
    QTextCursor cursor(&document);
    notehtml::load(cursor, body);
    // Input that is not HTML asks for the plain form, so "1 < 2" is expected back as it is,
    // neither escaped nor wrapped in a paragraph.
    return notehtml::write(document, !notehtml::isHtml(body));
}

// An editor on a document of its own, as the text area gives it.
struct Editing {
    // Declared before the editor on purpose of lifetime: members are destroyed in reverse order,
    // so the document still exists while the editor goes away.
    QTextDocument document;
    NoteBodyEditor editor;

    explicit Editing(const QString& body)
    {
        // The body is set first and the document attached after it. formatting() later undoes
        // until nothing is left and still expects this body, so the opening load must not count as
        // an undo step.
        editor.setBody(body);
        editor.setTextDocument(&document);
    }
    // The index in the plain text serves as a cursor position because a block boundary takes one
    // place in both: in "bir\niki" the second block starts at 4. Only the first match is found,
    // and absent text gives -1.
    int find(const QString& text) const { return int(document.toPlainText().indexOf(text)); }
    void selectText(const QString& text)
    {
        // The text must occur in the document, as -1 is not caught here. For "dünya" in "Merhaba
        // dünya" the selection runs from 8 to 13, the end being exclusive.
        const int at = find(text);
        editor.select(at, at + int(text.size()));
    }
    // Typing at the cursor, as the text area does it.
    void type(const QString& text)
    {
        // A true result means the editor deals with the text itself, so only the cursor is moved
        // past it; inserting here as well would double the text.
        if (editor.typeWithChosenFormat(text)) {
            editor.setCursorPosition(editor.cursorPosition() + int(text.size()));
            return;
        }
        // The ordinary path: the text goes into the document behind the editor's back, as a view
        // would do it, and the editor is then told where the cursor ended up.
        QTextCursor cursor(&document);
        cursor.setPosition(editor.cursorPosition());
        cursor.insertText(text);
        editor.setCursorPosition(cursor.position());
        // Runs the events already queued, so that work deferred by the insertion is done before
        // the caller compares the body.
        QCoreApplication::processEvents();
    }
};

} // namespace

// Qt Test runs each private slot as a test, except that a slot ending in _data is called first to
// fill the table, and the slot of the same name then runs once per row. A class with Q_OBJECT in a
// .cpp file needs the .moc include at the end.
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
    void wordsSurviveLoadAndWrite_data();
    void wordsSurviveLoadAndWrite();
    void bodiesTheEditorCannotCarryOpenAsSource_data();
    void bodiesTheEditorCannotCarryOpenAsSource();
    void returnFromSourceSavesWhatTheEditorShows();
    void editingKeysWorkOnBlocks_data();
    void editingKeysWorkOnBlocks();
    void boldInsideHeadings();
    void newLinkTakesItsOwnTextAndEndsThere();
    void plainPasteDropsTheFormatting();
    void findCountsStepsAndReplaces();
};

namespace {

// A note made by another client: a table, an image, a rule and colours.
const QString teamNote = QStringLiteral(
    "<p>Ekip listesi</p><table><tr><th>Ad</th><th>Rol</th></tr><tr><td>Ayşe</td><td>Tasarım</td></tr></table>"
    "<p><img src=\"https://example.org/plan.png\" alt=\"plan\"></p><hr><p><span "
    "style=\"color:red\">Önemli</span> "
    "<font color=\"blue\">mavi</font></p>");

} // namespace

// The saved column is the normal form the writer produces, which is often not the input: several
// rows check that different spellings end up as one.
void TestNoteBody::roundTrip_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("saved");

    // Synonyms fall together: strong becomes b, em becomes i, strike and del become s, and tt
    // becomes code. A span without meaning of its own leaves only its text.
    QTest::newRow("inline elements")
        << QStringLiteral("<p><b>k</b> <strong>s</strong> <i>i</i> <em>e</em> <u>u</u> <s>s</s> "
                          "<strike>t</strike> <del>d</del> "
                          "<code>c</code> <tt>t</tt> H<sub>2</sub>O x<sup>2</sup> <small>k</small> "
                          "<big>b</big> <span>sp</span></p>")
        << QStringLiteral("<p><b>k</b> <b>s</b> <i>i</i> <i>e</i> <u>u</u> <s>s</s> <s>t</s> "
                          "<s>d</s> <code>c</code> <code>t</code> H<sub>2</sub>O x<sup>2</sup> "
                          "<small>k</small> <big>b</big> sp</p>");
    // A div has no counterpart in the saved form and becomes a paragraph; both spellings of the
    // line break come out as <br>.
    QTest::newRow("headings, div and br")
        << QStringLiteral("<h1>Bir</h1><h2>İki</h2><h3>Üç</h3><h4>4</h4><h5>5</h5><h6>6</h6>"
                          "<div>satır 1<br>satır 2<br/>satır 3</div>")
        << QStringLiteral("<h1>Bir</h1><h2>İki</h2><h3>Üç</h3><h4>4</h4><h5>5</h5><h6>6</h6>"
                          "<p>satır 1<br>satır 2<br>satır 3</p>");
    // An inner list has to be written inside the item it belongs to, before that item is closed.
    // Three levels and a list of another kind show that the nesting is rebuilt from the document.
    QTest::newRow("nested lists")
        << QStringLiteral("<ul><li>a<ul><li>b</li><li>c<ol><li>d</li></ol></li></ul></li><li>e</li></ul>"
                          "<ol><li>1</li><li>2</li></ol>")
        << QStringLiteral("<ul><li>a<ul><li>b</li><li>c<ol><li>d</li></ol></li></ul></li><li>e</li></ul>"
                          "<ol><li>1</li><li>2</li></ol>");
    // Bare text in the inner quote gains a paragraph, so a quote holds blocks in the saved form.
    QTest::newRow("quote holding paragraphs, a list and a quote")
        << QStringLiteral(
               "<blockquote><p>q1</p><p>q2</p><ul><li>l</li></ul><blockquote>iç</blockquote></blockquote>")
        << QStringLiteral("<blockquote><p>q1</p><p>q2</p><ul><li>l</li></ul><blockquote><p>iç</p></"
                          "blockquote></blockquote>");
    // Spaces, tabs and empty lines are content here and must not be folded as they are in a
    // paragraph, while < and > still have to be escaped again.
    QTest::newRow("preformatted lines")
        << QStringLiteral("<pre>satır 1\n  girintili &lt;x&gt;\n\n\tson</pre><p>sonra</p>")
        << QStringLiteral("<pre>satır 1\n  girintili &lt;x&gt;\n\n\tson</pre><p>sonra</p>");
    // HTML drops one line break directly after <pre>. The two at the start therefore mean one
    // empty line, and the writer must put the dropped one back or the line would vanish at the
    // next load.
    QTest::newRow("preformatted starting with an empty line")
        << QStringLiteral("<pre>\n\nikinci</pre>") << QStringLiteral("<pre>\n\nikinci</pre>");
    // Nesting is not remembered, only which formats a piece of text has. The writer uses a fixed
    // order with the link outermost and b outside i, so <i><b>x</b></i> comes back the other way
    // round.
    QTest::newRow("formatting inside each other")
        << QStringLiteral("<p><a href=\"https://a.com\"><b>kalın <i>bağlantı</i></b></a> <i><b>x</b></i></p>")
        << QStringLiteral(
               "<p><a href=\"https://a.com\"><b>kalın <i>bağlantı</i></b></a> <b><i>x</i></b></p>");
    QTest::newRow("Turkish and emoji")
        << QStringLiteral("<p>Çığ öğün, şİı ĞÜ 👋🏽 ✓ 家</p>")
        << QStringLiteral("<p>Çığ öğün, şİı ĞÜ 👋🏽 ✓ 家</p>");
    // Quotes and numeric references become the characters themselves, &#0; becomes the replacement
    // character, and an unknown name stays as text with its ampersand escaped. The hard space is
    // written as &nbsp; so that it is not mistaken for a blank that folds.
    QTest::newRow("entities")
        << QStringLiteral(
               "<p>a &amp; b &lt;c&gt; &quot;q&quot; &#39;x&#39; &copy; &#x1F600; &#0; &bogus; &nbsp;</p>")
        << QStringLiteral("<p>a &amp; b &lt;c&gt; \"q\" 'x' © 😀 \uFFFD &amp;bogus; &nbsp;</p>");
    // The address is judged after decoding: &#58; is a colon, so the third link is a script
    // address too. An address without a scheme or without a host also loses its link. In each case
    // the words stay and only the anchor goes.
    QTest::newRow("links with hostile schemes")
        << QStringLiteral(
               "<p><a href=\"https://ornek.com/a?b=1&amp;c=2\">ok</a> <a href=\"javascript:alert(1)\">js</a> "
               "<a href=\"JaVaScRiPt&#58;x\">ent</a> <a href=\" java\tscript:x\">tab</a> "
               "<a href=\"data:text/html,x\">data</a> <a href='mailto:a@b.c'>posta</a> "
               "<a href=\"//kotu.com\">göreli</a> <a href=\"https://\">boş</a> <a>yok</a></p>")
        << QStringLiteral("<p><a href=\"https://ornek.com/a?b=1&amp;c=2\">ok</a> js ent tab data "
                          "<a href=\"mailto:a@b.c\">posta</a> göreli boş yok</p>");
    // Script, style and iframe vanish with their content, while font and the table give up their
    // tags and keep their words. The removed image leaves a blank, hence "t f", and the cell
    // starts a paragraph of its own.
    QTest::newRow("hostile elements and attributes")
        << QStringLiteral("<p onclick=\"x()\" style=\"color:red\">t<img src=\"file:///etc/passwd\">"
                          "<script>alert(1)</script><style>p{}</style><iframe src=x>i</iframe>"
                          "<font color=red>f</font><table><tr><td>h</td></tr></table></p>")
        << QStringLiteral("<p>t f</p><p>h</p>");
    // Empty paragraphs are blank lines the user put there, so they are kept between others and at
    // the end.
    QTest::newRow("empty paragraphs") << QStringLiteral("<p>a</p><p></p><p>b</p><p></p>")
                                      << QStringLiteral("<p>a</p><p></p><p>b</p><p></p>");
    // A run of blanks and line breaks counts as one blank, and none remains at a paragraph's edges
    // or between blocks. Two hard spaces stay two.
    QTest::newRow("blanks fold, kept ones stay")
        << QStringLiteral("<p>  a \n  b  </p>\n\n<p>c&nbsp;&nbsp;d</p>")
        << QStringLiteral("<p>a b</p><p>c&nbsp;&nbsp;d</p>");
    QTest::newRow("text outside any block")
        << QStringLiteral("Merhaba <b>dünya</b>") << QStringLiteral("<p>Merhaba <b>dünya</b></p>");
    // Closing the paragraph does not close the b inside it, so the bold carries over and is
    // written separately in each paragraph.
    QTest::newRow("unclosed elements")
        << QStringLiteral("<p><b>a</p><p>b") << QStringLiteral("<p><b>a</b></p><p><b>b</b></p>");
    // Plain text takes no part in the folding: the empty line, the indentation and the blank at
    // the end all come back.
    QTest::newRow("plain text stays plain")
        << QStringLiteral("satır 1\n\n  satır 3 ") << QStringLiteral("satır 1\n\n  satır 3 ");
    QTest::newRow("plain text with a lone <") << QStringLiteral("1 < 2") << QStringLiteral("1 < 2");
    QTest::newRow("empty") << QString() << QString();
    // The input is markup, but one empty paragraph alone counts as no content and is saved as an
    // empty string.
    QTest::newRow("empty paragraph alone") << QStringLiteral("<p></p>") << QString();
}

void TestNoteBody::roundTrip()
{
    QFETCH(QString, body);
    QFETCH(QString, saved);
    // The qualified name is needed: inside the class, roundTrip alone would find this slot and not
    // the helper function.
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
        // The expected value is the first result itself, so only stability is checked: whatever
        // the first save makes of these inputs, the next one must not change it again.
        QCOMPARE(::tst_notebody::roundTrip(first), first);
    }
}

void TestNoteBody::unchangedBodyIsSentAsItCame()
{
    // Capital tags, the line break between the blocks and the unclosed items would all be lost in
    // a rewrite, so getting the same string back shows that an untouched body is not written anew.
    const QString stored = QStringLiteral("<P>Merhaba</P>\n<ul><li>bir<li>iki</ul>");
    Editing e(stored);
    QCOMPARE(e.editor.body(), stored);
    // Created after the body was loaded, so it counts only what follows.
    QSignalSpy edited(&e.editor, &NoteBodyEditor::bodyEdited);
    // A change taken back: the body is what came, not a rewrite of it.
    e.editor.setCursorPosition(e.find(QStringLiteral("Merhaba")) + 7);
    e.type(QStringLiteral("!"));
    // After one change the whole body comes from the document, so the list is normalized as well
    // although only the paragraph was touched.
    QCOMPARE(e.editor.body(), QStringLiteral("<p>Merhaba!</p><ul><li>bir</li><li>iki</li></ul>"));
    e.document.undo();
    QCOMPARE(e.editor.body(), stored);
    // One signal for the typing and one for the undo: a change taken back is also a change of the
    // body.
    QCOMPARE(edited.size(), 2);
}

void TestNoteBody::formatting_data()
{
    // The column holds the editor calls of the row as a function, which QFETCH can only hand out
    // because the type is declared as a metatype at the top.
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
    // With the last format gone the note counts as plain again, so no paragraph tags are left
    // around the text.
    QTest::newRow("bold twice") << Action([](NoteBodyEditor& e) {
        e.toggleBold();
        e.toggleBold();
    }) << QStringLiteral("Merhaba dünya");
    QTest::newRow("link") << Action([](NoteBodyEditor& e) {
        // A failing QVERIFY returns from the lambda only; formatting() then goes on and fails at
        // its comparison as well.
        QVERIFY(e.applyLink(QStringLiteral("ornek.com")));
    }) << QStringLiteral("<p>Merhaba <a href=\"https://ornek.com\">dünya</a></p>");
    // Only "dünya" is selected, yet the whole line becomes the heading: block formats work on the
    // blocks the selection touches.
    QTest::newRow("heading 1") << Action([](NoteBodyEditor& e) { e.toggleHeading(1); })
                               << QStringLiteral("<h1>Merhaba dünya</h1>");
    // Another level replaces the present one. Only asking for the same level again, as in the next
    // row, turns the heading off.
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
    // The other kind of list changes the existing one in place; it neither nests a second list nor
    // ends the first.
    QTest::newRow("bullets, then numbers") << Action([](NoteBodyEditor& e) {
        e.toggleBulletList();
        e.toggleNumberedList();
    }) << QStringLiteral("<ol><li>Merhaba dünya</li></ol>");
    QTest::newRow("quote") << Action([](NoteBodyEditor& e) { e.toggleQuote(); })
                           << QStringLiteral("<blockquote><p>Merhaba dünya</p></blockquote>");
    QTest::newRow("code block") << Action([](NoteBodyEditor& e) { e.toggleCodeBlock(); })
                                << QStringLiteral("<pre>Merhaba dünya</pre>");
    // An item made from a heading loses its level, so the list holds plain text.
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
    // The same selection serves every row: inline formats must stop at this word, block formats
    // must reach past it.
    e.selectText(QStringLiteral("dünya"));
    action(e.editor);
    QCOMPARE(e.editor.body(), saved);
    // Every change is one undo step away from the note as it came.
    while (e.document.isUndoAvailable())
        e.document.undo();
    // Comparing with the bare text, not with "<p>Merhaba dünya</p>", shows that undo also takes
    // the note back to being plain.
    QCOMPARE(e.editor.body(), QStringLiteral("Merhaba dünya"));
}

void TestNoteBody::formatChosenWithoutSelectionAppliesToWhatIsTyped()
{
    Editing e(QStringLiteral("<p>Merhaba</p>"));
    e.editor.setCursorPosition(e.find(QStringLiteral("Merhaba")) + 7);
    e.editor.toggleBold();
    // The chosen format is reported before any text carries it, with nothing selected.
    QVERIFY(e.editor.bold());
    e.type(QStringLiteral(" dünya"));
    // Retried for a while, since the format may reach the text only once the event loop runs. The
    // leading blank was typed with bold on, so it lies inside the b.
    QTRY_COMPARE(e.editor.body(), QStringLiteral("<p>Merhaba<b> dünya</b></p>"));
    // Typing on keeps it; the typing and its format are undone together.
    e.type(QStringLiteral("!"));
    QTRY_COMPARE(e.editor.body(), QStringLiteral("<p>Merhaba<b> dünya!</b></p>"));
    // A single step takes back both " dünya" and "!" together with their bold.
    e.document.undo();
    QCOMPARE(e.editor.body(), QStringLiteral("<p>Merhaba</p>"));
    // A format chosen, then the cursor moved elsewhere: nothing is kept for later.
    e.editor.setCursorPosition(1);
    e.editor.toggleItalic();
    // Moving the cursor must discard the italic chosen at 1, so the x typed after "Mer" comes out
    // without it.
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
    // Blanks around the address are cut off, and an explicit http is kept, not turned into https.
    QTest::newRow("http") << QStringLiteral(" http://ornek.com ") << QStringLiteral("http://ornek.com");
    QTest::newRow("mail address") << QStringLiteral("ayse@ornek.com")
                                  << QStringLiteral("mailto:ayse@ornek.com");
    QTest::newRow("javascript") << QStringLiteral("javascript:alert(1)") << QString();
    // A tab in the middle must not hide the scheme from the check, nor let the text pass as a bare
    // host.
    QTest::newRow("javascript with a tab") << QStringLiteral("java\tscript:alert(1)") << QString();
    QTest::newRow("data") << QStringLiteral("data:text/html;base64,PHNjcmlwdD4=") << QString();
    QTest::newRow("file") << QStringLiteral("file:///etc/passwd") << QString();
    QTest::newRow("blank") << QStringLiteral("   ") << QString();
}

void TestNoteBody::linksTakeOnlySafeAddresses()
{
    QFETCH(QString, typed);
    QFETCH(QString, address);
    // The rule is checked first by itself and then through the editor, where applyLink has to
    // return false for just those inputs whose normalized address is empty.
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
    // Kept as the exact target for the undo below.
    const QString typed = e.editor.body();
    QCOMPARE(typed, QStringLiteral("<p><b>Uzun</b> bir metin</p>"));
    // With a document attached the new body replaces its whole content. Unlike the opening load,
    // this one has to be undoable.
    e.editor.setBody(QStringLiteral("Özet"));
    QCOMPARE(e.editor.body(), QStringLiteral("Özet"));
    QCOMPARE(e.document.toPlainText(), QStringLiteral("Özet"));
    e.document.undo();
    // One undo brings back text and bold together. The body must also be HTML again, although the
    // one that replaced it was plain.
    QCOMPARE(e.editor.body(), typed);
    e.document.redo();
    QCOMPARE(e.editor.body(), QStringLiteral("Özet"));
}

void TestNoteBody::sourceChangesWaitForTheFormattedView()
{
    Editing e(QStringLiteral("<p>bir</p>"));
    e.editor.setSourceMode(true);
    // In source mode the new body is only stored. The document keeps its old text, as the next
    // check shows, until the mode is left.
    e.editor.setBody(QStringLiteral("<p>bir</p><h2>iki</h2>"));
    QCOMPARE(e.document.toPlainText(), QStringLiteral("bir"));
    e.editor.setSourceMode(false);
    QCOMPARE(e.document.toPlainText(), QStringLiteral("bir\niki"));
    // The cursor is expected still to be in the first paragraph, so the level is 0 despite the
    // heading that has just arrived.
    QCOMPARE(e.editor.headingLevel(), 0);
    e.editor.setCursorPosition(e.find(QStringLiteral("iki")));
    QCOMPARE(e.editor.headingLevel(), 2);
    QCOMPARE(e.editor.body(), QStringLiteral("<p>bir</p><h2>iki</h2>"));
    // Everything changed in the source arrives as one step, so a single undo gives the body from
    // before.
    e.document.undo();
    QCOMPARE(e.editor.body(), QStringLiteral("<p>bir</p>"));
}

void TestNoteBody::pastedHtmlIsReadAsABody()
{
    Editing e(QStringLiteral("<p>önce sonra</p>"));
    e.editor.setCursorPosition(e.find(QStringLiteral("sonra")));
    // Both an HTML and a plain version are offered; the result holds "kalın" and no "düz", so the
    // HTML one wins when it is there.
    e.editor.insertDropped(
        e.editor.cursorPosition(),
        QStringLiteral("<span style=\"color:red\"><b>kalın</b></span><img src=\"http://127.0.0.1:1/x.png\">"
                       "<a href=\"javascript:x\">kötü</a>"),
        QStringLiteral("düz"));
    // The piece goes into the line without a break, hence "kötüsonra". The colour is gone, the
    // image has become a blank, and the refused link leaves its word.
    QCOMPARE(e.editor.body(), QStringLiteral("<p>önce <b>kalın</b> kötüsonra</p>"));
}

void TestNoteBody::wordsSurviveLoadAndWrite_data()
{
    // These rows do not fix the markup, only the visible words in their order, with one blank
    // wherever a block, cell, image or rule parted them.
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("words");
    QTest::newRow("a table, an image, a rule, colours")
        << teamNote << QStringLiteral("Ekip listesi Ad Rol Ayşe Tasarım Önemli mavi");
    QTest::newRow("cells with formatting")
        << QStringLiteral("<table><tr><td><b>kalın</b></td><td><i>eğik</i></td></tr></table>")
        << QStringLiteral("kalın eğik");
    QTest::newRow("row groups and a caption")
        << QStringLiteral("<table><caption>Başlık</caption><thead><tr><th>a</th></tr></thead>"
                          "<tbody><tr><td>b</td></tr></tbody></table>")
        << QStringLiteral("Başlık a b");
    QTest::newRow("a table inside a list item")
        << QStringLiteral("<ul><li>önce<table><tr><td>x</td><td>y</td></tr></table>sonra</li></ul>")
        << QStringLiteral("önce x y sonra");
    // Blanks and line breaks are kept in preformatted text, so the cells need separators there as
    // well, or "b" and "c" would run together.
    QTest::newRow("a table inside preformatted text")
        << QStringLiteral("<pre>a<table><tr><td>b</td><td>c</td></tr></table>d</pre>")
        << QStringLiteral("a b c d");
    QTest::newRow("blocks of other editors")
        << QStringLiteral("<section>bir</section><article>iki</article><dl><dt>üç</dt><dd>dört</dd></dl>"
                          "<figure>beş<figcaption>altı</figcaption></figure>")
        << QStringLiteral("bir iki üç dört beş altı");
    // Nothing but the image stands between the words; dropping it without a trace would join them
    // to "öncesonra".
    QTest::newRow("an image between words")
        << QStringLiteral("<p>önce<img src=\"x\">sonra</p>") << QStringLiteral("önce sonra");
    QTest::newRow("a rule between words") << QStringLiteral("önce<hr>sonra") << QStringLiteral("önce sonra");
    QTest::newRow("nested tables")
        << QStringLiteral("<table><tr><td>a<table><tr><td>b</td><td>c</td></tr></table></td><td>d</td></tr>"
                          "</table>")
        << QStringLiteral("a b c d");
    // Cells and a row with no table around them, the last one left open, must still keep their
    // words apart.
    QTest::newRow("cells without a table")
        << QStringLiteral("<td>a</td><td>b</td><tr>c") << QStringLiteral("a b c");
}

void TestNoteBody::wordsSurviveLoadAndWrite()
{
    QFETCH(QString, body);
    QFETCH(QString, words);
    // The expected words are compared with the input first, so a row with wrong expectations fails
    // before loading and writing are judged.
    QCOMPARE(notehtml::visibleText(body), words);
    const QString saved = ::tst_notebody::roundTrip(body);
    QCOMPARE(notehtml::visibleText(saved), words);
    // And in the editor, where a pasted body goes the same way.
    Editing e(QStringLiteral("<p></p>"));
    // The plain version is empty, so the words can only have come from the HTML.
    e.editor.insertDropped(0, body, QString());
    QCOMPARE(notehtml::visibleText(e.editor.body()), words);
}

void TestNoteBody::bodiesTheEditorCannotCarryOpenAsSource_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QStringList>("parts"); // empty: the formatted view carries it
    // The lists are compared in order, and each kind is named once however many elements of the
    // body belong to it.
    QTest::newRow("a table, an image, a rule, colours")
        << teamNote
        << QStringList{QStringLiteral("tablo"), QStringLiteral("görsel"), QStringLiteral("yatay çizgi"),
                       QStringLiteral("renk veya stil"), QStringLiteral("desteklenmeyen öğe")};
    QTest::newRow("a script") << QStringLiteral("<p>a</p><script>x()</script>")
                              << QStringList{QStringLiteral("gömülü içerik")};
    QTest::newRow("an unsafe link") << QStringLiteral("<p><a href=\"javascript:x()\">a</a></p>")
                                    << QStringList{QStringLiteral("desteklenmeyen bağlantı")};
    // A class alone is enough, because the formatted view has no place to keep it and would lose
    // it at the first save.
    QTest::newRow("a class") << QStringLiteral("<p class=\"ql-align-center\">a</p>")
                             << QStringList{QStringLiteral("renk veya stil")};
    // The target and rel attributes of a link are not reported, so ordinary links from elsewhere
    // do not force a note into the source view.
    QTest::newRow("the editor's own elements")
        << QStringLiteral(
               "<h2>a</h2><p><b>b</b> <a href=\"https://x.org\" target=\"_blank\" rel=\"noopener\">c</a>"
               "<br/></p><ul><li>d</li></ul><blockquote>e</blockquote><pre>f</pre>")
        << QStringList();
    // The html and body tags only wrap the content, so their loss is not reported.
    QTest::newRow("a document's frame")
        << QStringLiteral("<html><body><p>a</p></body></html>") << QStringList();
    // A < by itself does not make a body HTML. Such a note is plain text, and there is nothing in
    // it that could be lost.
    QTest::newRow("plain text with brackets") << QStringLiteral("a <> b") << QStringList();
    QTest::newRow("plain text") << QStringLiteral("<b") << QStringList();
}

void TestNoteBody::bodiesTheEditorCannotCarryOpenAsSource()
{
    QFETCH(QString, body);
    QFETCH(QStringList, parts);
    QCOMPARE(notehtml::uncarriedParts(body), parts);
    Editing e(body);
    // Opening decides the mode: one part that cannot be carried is enough for the source view, and
    // an empty list means the formatted one.
    QCOMPARE(e.editor.sourceMode(), !parts.isEmpty());
    QCOMPARE(e.editor.sourceNotice(), parts.isEmpty() ? QString() : NoteBodyEditor::sourceNoticeFor(parts));
    // In either mode, opening alone must not alter the body.
    QCOMPARE(e.editor.body(), body);
    if (parts.isEmpty())
        return;
    // Edited as source, every byte stays the user's.
    QSignalSpy edited(&e.editor, &NoteBodyEditor::bodyEdited);
    e.editor.setBody(body + QStringLiteral("!"));
    QCOMPARE(e.editor.body(), body + QStringLiteral("!"));
    // A body handed in through setBody while the source is shown is not announced as an edit made
    // in the editor.
    QCOMPARE(edited.size(), 0);
    QVERIFY(e.editor.sourceMode());
}

void TestNoteBody::returnFromSourceSavesWhatTheEditorShows()
{
    Editing e(QStringLiteral("<p>temiz</p>"));
    e.editor.setSourceMode(true);
    const QString typed =
        QStringLiteral("<p>temiz</p><p>ok</p><script>alert(1)</script><a "
                       "href=\"javascript:alert(2)\">jlink</a><img src=\"x\" onerror=\"alert(3)\">");
    // Besides the two good paragraphs, the source holds a script, a refused link and an image,
    // none of which the formatted view can show.
    e.editor.setBody(typed);
    // While the source is shown, it is the body, as typed.
    QCOMPARE(e.editor.body(), typed);
    QSignalSpy edited(&e.editor, &NoteBodyEditor::bodyEdited);
    e.editor.setSourceMode(false);
    QCOMPARE(e.document.toPlainText(), QStringLiteral("temiz\nok\njlink"));
    // On leaving the source, the body becomes what the document holds. Keeping the typed string
    // would save parts that the user no longer sees.
    QCOMPARE(e.editor.body(), QStringLiteral("<p>temiz</p><p>ok</p><p>jlink</p>"));
    // The switch itself changes the body, so it has to be announced once.
    QCOMPARE(edited.size(), 1);
    // A change taken back does not bring the source back.
    e.editor.setCursorPosition(e.find(QStringLiteral("jlink")) + 5);
    e.type(QStringLiteral("x"));
    QTextCursor cursor(&e.document);
    // Puts the cursor behind "jlink", in front of the x just typed, and deletes that x by an
    // ordinary edit, not by undo.
    cursor.setPosition(e.find(QStringLiteral("jlinkx")) + 5);
    cursor.deleteChar();
    // The document is again as it was after the switch. An editor that went back to the string it
    // was given would bring the script back here.
    QCOMPARE(e.editor.body(), QStringLiteral("<p>temiz</p><p>ok</p><p>jlink</p>"));

    // A body forced into the source view, taken back to the formatted one by the user.
    Editing team(teamNote);
    QVERIFY(team.editor.sourceMode());
    team.editor.setSourceMode(false);
    // The notice explains why the source view was forced, so it goes when the user leaves that
    // view.
    QVERIFY(team.editor.sourceNotice().isEmpty());
    // Each table row becomes a paragraph with its cells parted by a blank. The image's paragraph
    // and the rule together leave one empty paragraph.
    QCOMPARE(team.editor.body(),
             QStringLiteral("<p>Ekip listesi</p><p>Ad Rol</p><p>Ayşe Tasarım</p><p></p><p>Önemli mavi</p>"));
}

void TestNoteBody::editingKeysWorkOnBlocks_data()
{
    // Each row sets the cursor, presses one key, and states whether the editor handled it, what is
    // typed next and the body at the end.
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("cursorAfter"); // the cursor goes right after this text's first match
    QTest::addColumn<bool>("enter");          // Enter, else Backspace
    QTest::addColumn<bool>("handled");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("saved");
    QTest::newRow("Enter at a heading's end")
        << QStringLiteral("<h2>Başlık</h2>") << QStringLiteral("Başlık") << true << true
        << QStringLiteral("metin") << QStringLiteral("<h2>Başlık</h2><p>metin</p>");
    // The editor leaves this key to the text area. There is none in the test, so the heading is
    // not really split and the body stays as it was.
    QTest::newRow("Enter inside a heading splits it")
        << QStringLiteral("<h2>Başlık</h2>") << QStringLiteral("Baş") << true << false << QString()
        << QStringLiteral("<h2>Başlık</h2>");
    // Only the heading ends at Enter; the new paragraph has to keep the quote around it.
    QTest::newRow("Enter at a quoted heading's end stays in the quote")
        << QStringLiteral("<blockquote><h3>a</h3></blockquote>") << QStringLiteral("a") << true << true
        << QStringLiteral("b") << QStringLiteral("<blockquote><h3>a</h3><p>b</p></blockquote>");
    // Searching for "bir\n" puts the cursor at 4, the start of the empty item. That item becomes
    // the paragraph, so no empty one is left in the list.
    QTest::newRow("Enter on an empty item ends the list")
        << QStringLiteral("<ul><li>bir</li><li></li></ul>") << QStringLiteral("bir\n") << true << true
        << QStringLiteral("sonra") << QStringLiteral("<ul><li>bir</li></ul><p>sonra</p>");
    QTest::newRow("Enter on an item with text goes on")
        << QStringLiteral("<ol><li>bir</li></ol>") << QStringLiteral("bir") << true << false << QString()
        << QStringLiteral("<ol><li>bir</li></ol>");
    // The item keeps its text and only leaves the list; it is not joined to the one before, as a
    // usual Backspace would do.
    QTest::newRow("Backspace at an item's start lifts it")
        << QStringLiteral("<ul><li>bir</li><li>iki</li></ul>") << QStringLiteral("bir\n") << false << true
        << QString() << QStringLiteral("<ul><li>bir</li></ul><p>iki</p>");
    QTest::newRow("Backspace at a quote's start lifts it")
        << QStringLiteral("<p>a</p><blockquote><p>alıntı</p></blockquote>") << QStringLiteral("a\n") << false
        << true << QString() << QStringLiteral("<p>a</p><p>alıntı</p>");
    // The cursor stands after the b, not at the start, so the key is not special here.
    QTest::newRow("Backspace inside an item deletes as usual")
        << QStringLiteral("<ul><li>bir</li></ul>") << QStringLiteral("b") << false << false << QString()
        << QStringLiteral("<ul><li>bir</li></ul>");
}

void TestNoteBody::editingKeysWorkOnBlocks()
{
    QFETCH(QString, body);
    QFETCH(QString, cursorAfter);
    QFETCH(bool, enter);
    QFETCH(bool, handled);
    QFETCH(QString, typed);
    QFETCH(QString, saved);
    Editing e(body);
    e.editor.setCursorPosition(e.find(cursorAfter) + int(cursorAfter.size()));
    // A false result means that nothing was changed and the text area should act as usual.
    QCOMPARE(enter ? e.editor.enterPressed() : e.editor.backspacePressed(), handled);
    // The editor has put the cursor where the text area's went.
    if (!typed.isEmpty())
        e.type(typed);
    QCOMPARE(e.editor.body(), saved);
    // A block lifted out of a list is not left indented.
    for (QTextBlock block = e.document.begin(); block.isValid(); block = block.next())
        QVERIFY(block.textList() || block.blockFormat().indent() == 0);
}

void TestNoteBody::boldInsideHeadings()
{
    QCOMPARE(::tst_notebody::roundTrip(QStringLiteral("<h2>Bir <b>iki</b> üç</h2>")),
             QStringLiteral("<h2>Bir <b>iki</b> üç</h2>"));
    Editing e(QStringLiteral("<h2>Bir iki</h2>"));
    e.selectText(QStringLiteral("iki"));
    // Text in a heading must not count as bold merely for being in one, or the toggle below would
    // take bold away instead of adding it.
    QVERIFY(!e.editor.bold());
    e.editor.toggleBold();
    QVERIFY(e.editor.bold());
    QCOMPARE(e.editor.body(), QStringLiteral("<h2>Bir <b>iki</b></h2>"));
    // Typed with bold chosen at the end.
    e.editor.select(e.find(QStringLiteral("iki")) + 3, e.find(QStringLiteral("iki")) + 3);
    // The cursor stands right behind the bold word, so this turns bold off for what follows, and "
    // son" comes out without it.
    e.editor.toggleBold();
    e.type(QStringLiteral(" son"));
    QTRY_COMPARE(e.editor.body(), QStringLiteral("<h2>Bir <b>iki</b> son</h2>"));
    // Back to a paragraph, the bold part stays bold and only it.
    e.editor.toggleHeading(2);
    // Changing the block's kind must tell bold chosen by the user from the look of a heading:
    // "iki" keeps its b and the rest gets none.
    QCOMPARE(e.editor.body(), QStringLiteral("<p>Bir <b>iki</b> son</p>"));
    // And into a heading again.
    e.editor.toggleHeading(1);
    QCOMPARE(e.editor.body(), QStringLiteral("<h1>Bir <b>iki</b> son</h1>"));
}

void TestNoteBody::newLinkTakesItsOwnTextAndEndsThere()
{
    Editing e(QStringLiteral("<p>önce sonra</p><p>ikinci satır</p>"));
    e.editor.setCursorPosition(e.find(QStringLiteral("sonra")));
    // There is neither a selection nor a link at the cursor, so an address alone would have no
    // text to stand on.
    QVERIFY(e.editor.linkNeedsText());
    QVERIFY(e.editor.applyLink(QStringLiteral("ornek.com"), QStringLiteral("Örnek")));
    QCOMPARE(e.editor.body(),
             QStringLiteral("<p>önce <a href=\"https://ornek.com\">Örnek</a>sonra</p><p>ikinci satır</p>"));
    // Typing right after the link is not part of it.
    e.editor.setCursorPosition(e.find(QStringLiteral("Örnek")) + 5);
    // At its end the link still counts as the one being edited, so no text is asked for, although
    // typing there no longer extends it.
    QVERIFY(!e.editor.linkNeedsText());
    e.type(QStringLiteral(" ve "));
    QTRY_COMPARE(
        e.editor.body(),
        QStringLiteral("<p>önce <a href=\"https://ornek.com\">Örnek</a> ve sonra</p><p>ikinci satır</p>"));
    // Inside it, typing goes on with it.
    e.editor.setCursorPosition(e.find(QStringLiteral("Örnek")) + 2);
    // Two letters into "Örnek" the text on both sides belongs to the link, so the x joins it and
    // gives "Örxnek".
    e.type(QStringLiteral("x"));
    QTRY_COMPARE(
        e.editor.body(),
        QStringLiteral("<p>önce <a href=\"https://ornek.com\">Örxnek</a> ve sonra</p><p>ikinci satır</p>"));

    // A link at a line's end: the typing goes on plain, and so does the next line.
    Editing end(QStringLiteral("<p><a href=\"https://a.com\">a</a></p>"));
    // Position 1 is the end of the link and of the document, so no plain text follows from which
    // the typing could take its format.
    end.editor.setCursorPosition(1);
    end.type(QStringLiteral(" b"));
    QTRY_COMPARE(end.editor.body(), QStringLiteral("<p><a href=\"https://a.com\">a</a> b</p>"));
    // Only web and mail addresses are ever handed to the desktop.
    QVERIFY(!end.editor.openLink(QStringLiteral("javascript:alert(1)")));
    QVERIFY(!end.editor.openLink(QStringLiteral("file:///etc/passwd")));
    // Without a link address, nothing is inserted.
    QVERIFY(!end.editor.applyLink(QStringLiteral("javascript:x"), QStringLiteral("t")));
    // The refused call must not leave its text "t" behind either.
    QCOMPARE(end.editor.body(), QStringLiteral("<p><a href=\"https://a.com\">a</a> b</p>"));
}

void TestNoteBody::plainPasteDropsTheFormatting()
{
    auto* data = new QMimeData;
    // Both versions go on the clipboard, so the two kinds of paste can be told apart by which one
    // they use.
    data->setHtml(QStringLiteral("<b>kalın</b> <a href=\"https://a.com\">bağ</a>"));
    data->setText(QStringLiteral("kalın bağ"));
    // The clipboard takes ownership of the data, so it is not deleted here. Its former content is
    // replaced.
    QGuiApplication::clipboard()->setMimeData(data);
    Editing e(QStringLiteral("<p>önce:</p>"));
    e.editor.setCursorPosition(5);
    e.editor.pastePlain();
    QCOMPARE(e.editor.body(), QStringLiteral("<p>önce:kalın bağ</p>"));
    e.editor.setCursorPosition(0);
    // The same clipboard, now pasted with formatting: bold and link appear at the start, while the
    // words pasted before stay plain.
    e.editor.paste();
    QCOMPARE(e.editor.body(),
             QStringLiteral("<p><b>kalın</b> <a href=\"https://a.com\">bağ</a>önce:kalın bağ</p>"));
}

void TestNoteBody::findCountsStepsAndReplaces()
{
    // The three matches differ in case and lie in different places: at 0, at 12 after the bold
    // word, and at 18 in the list.
    Editing e(QStringLiteral("<p>Sürüm <b>cuma</b>, sürüm</p><ul><li>SÜRÜM</li></ul>"));
    TextFinder finder;
    finder.setTextDocument(&e.document);
    // Without a query the count is blank, which is not the same as a query that finds nothing.
    QCOMPARE(finder.countText(), QString());
    finder.setQuery(QStringLiteral("sürüm"));
    QCOMPARE(finder.count(), 3);
    QCOMPARE(finder.countText(), QStringLiteral("1 / 3"));
    // Stepping back from the first match goes round to the last, and the next step forward comes
    // round to the first again.
    finder.previous();
    QCOMPARE(finder.countText(), QStringLiteral("3 / 3"));
    finder.next();
    QCOMPARE(finder.matchStart(), 0);
    // Opened with the cursor further on: the match after it is current.
    finder.startAt(e.find(QStringLiteral("cuma")));
    QCOMPARE(finder.countText(), QStringLiteral("2 / 3"));
    // Typing elsewhere keeps the count true.
    e.editor.setCursorPosition(0);
    e.type(QStringLiteral("sürüm "));
    // The finder was not called after the typing; it has to follow the document's changes by
    // itself.
    QCOMPARE(finder.count(), 4);
    finder.setQuery(QStringLiteral("yok"));
    QCOMPARE(finder.countText(), QStringLiteral("Sonuç yok"));
    QVERIFY(!finder.replaceCurrent(QStringLiteral("x")));

    finder.setQuery(QStringLiteral("cuma"));
    // The new word takes over the bold of the one it replaces.
    QVERIFY(finder.replaceCurrent(QStringLiteral("Perşembe")));
    QCOMPARE(e.editor.body(),
             QStringLiteral("<p>sürüm Sürüm <b>Perşembe</b>, sürüm</p><ul><li>SÜRÜM</li></ul>"));
    finder.setQuery(QStringLiteral("sürüm"));
    // The replacement contains the query, so text already replaced must not be searched again in
    // the same pass. The result is the number of replacements, and the same 4 are found
    // afterwards.
    QCOMPARE(finder.replaceAll(QStringLiteral("sürüm 2")), 4);
    QCOMPARE(finder.count(), 4);
    // The replacement is put in as given, whatever the case of the match: "SÜRÜM" also becomes
    // "sürüm 2".
    QCOMPARE(e.editor.body(),
             QStringLiteral("<p>sürüm 2 sürüm 2 <b>Perşembe</b>, sürüm 2</p><ul><li>sürüm 2</li></ul>"));
    // All of them at once, one undo step.
    e.document.undo();
    // The single step ends at the state before replaceAll; "Perşembe", replaced earlier on its
    // own, stays.
    QCOMPARE(e.editor.body(),
             QStringLiteral("<p>sürüm Sürüm <b>Perşembe</b>, sürüm</p><ul><li>SÜRÜM</li></ul>"));
}

} // namespace tst_notebody

VELMOR_TEST_MAIN(tst_notebody::TestNoteBody)
#include "tst_notebody.moc"
