// Spell checking: which words are checked, the dictionary's verdicts, the personal dictionary and
// the switch, and the marks of a formatted body as it is opened, typed and corrected.
#include "TestMain.h"
#include "prefs/AppSettings.h"
#include "screens/notes/NoteBodyEditor.h"
#include "spell/SpellChecker.h"
#include "spell/SpellHighlighter.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

#include <memory>

// The test's own names, apart from those of the tests compiled beside it.
namespace tst_spelling {

namespace {

// The misspelled form of "yazmıyorum" used across the tests, 9 characters long. The dictionary
// must reject it and offer the right form, so another word can't simply be put in its place.
const QString wrong = QStringLiteral("yazmıyrum");

// Turns the ranges into texts that can be compared. The end of a range lies one past the last
// character, so the length is end - start.
QStringList wordsOf(const QString& text)
{
    QStringList words;
    for (const SpellChecker::Range& range : SpellChecker::checkableWords(text))
        words.append(text.mid(range.start, range.end - range.start));
    return words;
}

// A body in a document of its own, as the editor loads it, with the marks of a highlighter.
struct Body {
    // Declared first so that it is destroyed last, after the editor and the highlighter that are
    // attached to it.
    QTextDocument document;
    NoteBodyEditor editor;
    SpellHighlighter highlighter;

    explicit Body(const QString& html)
    {
        // The body is loaded before the highlighter is attached, so loading is not seen as typing
        // and the first check covers the complete text.
        editor.setTextDocument(&document);
        editor.setBody(html);
        highlighter.setTextDocument(&document);
        // The highlighter's own first pass, which the next turn of the event loop runs.
        QCoreApplication::sendPostedEvents(&highlighter, QEvent::MetaCall);
    }
    // Blocks are parted by one character in the plain text, as in the document, so the index found
    // can be used as a document position. It is -1 when the text is missing.
    int find(const QString& text, int from = 0) const
    {
        return int(document.toPlainText().indexOf(text, from));
    }
    // True only if each character of the range is marked. A length of zero gives false, so an
    // empty range can't pass by accident.
    bool marked(int start, int length) const
    {
        for (int at = start; at < start + length; ++at) {
            if (!highlighter.isMarked(at))
                return false;
        }
        return length > 0;
    }
    // Types at a position one key at a time, the cursor following, as the text area does.
    void type(int position, const QString& text)
    {
        // One insertion per character makes the highlighter see a half-typed word after each key.
        // The cursor is reported after the insertion, one further on: a letter typed at 5 puts it
        // at 6.
        for (const QChar c : text) {
            QTextCursor cursor(&document);
            cursor.setPosition(position);
            cursor.insertText(QString(c));
            highlighter.setCursorPosition(++position);
        }
    }
};

} // namespace

// Each test gets a fresh checker, loaded with the installed dictionary and an empty personal one,
// and registered as the shared instance. Tests of marks then build a Body, which must happen after
// init() and end before cleanup().
class TestSpelling : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void checkableWords_data();
    void checkableWords();
    void dictionaryVerdicts_data();
    void dictionaryVerdicts();
    void personalWordsLastIgnoredWordsDoNot();
    void switchedOffMarksNothingAndIsRemembered();

    void codeLinksAndAddressesAreNotMarked();
    void aLongNoteIsCheckedAfterItOpens();
    void theWordBeingTypedIsJudgedOnceLeft();
    void aChosenSuggestionKeepsTheFormatAndUndoesInOneStep();
    void anAddedWordLosesItsMarks();

private:
    // One folder serves the whole run, so files written by one test are still there for the next
    // unless init() removes or resets them.
    QTemporaryDir m_dir;
    std::unique_ptr<SpellChecker> m_checker;
    // The dictionary is the installed one, but personal words go to the temporary folder, so a run
    // doesn't touch the user's own list. The sozluk subfolder is not created here, so storing a
    // word has to create it.
    SpellChecker::Files files() const
    {
        SpellChecker::Files files = SpellChecker::defaultFiles();
        files.personal = m_dir.filePath(QStringLiteral("sozluk/kisisel-sozluk.txt"));
        return files;
    }
};

void TestSpelling::initTestCase()
{
    // A failure here makes Qt Test skip the remaining tests, which gives one clear message in
    // place of many wrong verdicts.
    QVERIFY2(QFile::exists(SpellChecker::defaultFiles().dictionary), "the Turkish dictionary is installed");
}

void TestSpelling::init()
{
    // Words added by an earlier test would change later verdicts. The result is ignored, as the
    // file is often not there.
    QFile::remove(m_dir.filePath(QStringLiteral("sozluk/kisisel-sozluk.txt")));
    QVERIFY(AppSettings::init(m_dir.filePath(QStringLiteral("settings.ini"))));
    // The switch is kept in the settings file, so it is turned on again before a checker is built
    // that reads it.
    AppSettings::setSpellCheck(true);
    m_checker = std::make_unique<SpellChecker>(files());
    // Loads before returning, so the tests need no waiting and isReady() can be checked at once.
    m_checker->loadNow();
    QVERIFY(m_checker->isReady());
    SpellChecker::setInstance(m_checker.get());
}

void TestSpelling::cleanup()
{
    // The shared pointer is cleared before the checker is destroyed, otherwise it would point to
    // freed memory between two tests.
    SpellChecker::setInstance(nullptr);
    m_checker.reset();
    AppSettings::reset();
}

void TestSpelling::checkableWords_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("words");
    QTest::newRow("words") << "Merhaba dünya, nasılsın?" << QStringList{"Merhaba", "dünya", "nasılsın"};
    // Both the straight and the typographic apostrophe belong to the word, so a name and its
    // suffix are checked together. A hyphen, in the next row, parts two words.
    QTest::newRow("suffix after an apostrophe")
        << "Ankara'da ve Velmor’un" << QStringList{"Ankara'da", "ve", "Velmor’un"};
    QTest::newRow("hyphen") << "bilgi-işlem" << QStringList{"bilgi", "işlem"};
    QTest::newRow("e-mail address") << "ayse@ornek.com.tr yazdı" << QStringList{"yazdı"};
    // An address is skipped with or without a scheme, even though it contains a misspelled word.
    QTest::newRow("web addresses") << "https://ornek.com/yazmıyrum ve www.yazmıyrum.org" << QStringList{"ve"};
    // A word with a digit in it is skipped as a whole, including its suffix, and so is a single
    // letter.
    QTest::newRow("digits and single letters") << "3ü 2024'te abc123 x y" << QStringList{};
    QTest::newRow("abbreviations") << "PDF ve API" << QStringList{"ve"};
    QTest::newRow("brackets and quotes") << "(parantez) \"tırnak\"" << QStringList{"parantez", "tırnak"};
}

void TestSpelling::checkableWords()
{
    QFETCH(QString, text);
    QFETCH(QStringList, words);
    QCOMPARE(wordsOf(text), words);
}

void TestSpelling::dictionaryVerdicts_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<bool>("correct");
    QTest::newRow("plain") << "merhaba" << true;
    QTest::newRow("suffixes") << "kitaplarımızdan" << true;
    QTest::newRow("capital İ") << "İstanbul" << true;
    QTest::newRow("proper noun and suffix") << "Ankara'da" << true;
    QTest::newRow("typographic apostrophe") << "Türkiye’nin" << true;
    QTest::newRow("circumflex") << "hâlinde" << true;
    // The program's own name has to be accepted with suffixes too, without being in the personal
    // file, which is empty here.
    QTest::newRow("the program's name with a suffix") << "Velmor'un" << true;
    QTest::newRow("misspelled") << wrong << false;
    QTest::newRow("misspelled with a suffix") << "bilgisyar'da" << false;
}

void TestSpelling::dictionaryVerdicts()
{
    QFETCH(QString, word);
    QFETCH(bool, correct);
    QCOMPARE(m_checker->isCorrect(word), correct);
    // The text search has to agree with the single-word verdict: it finds nothing exactly when the
    // word is correct.
    QCOMPARE(m_checker->misspelled(word).isEmpty(), correct);
}

void TestSpelling::personalWordsLastIgnoredWordsDoNot()
{
    // Makes sure the word is unknown beforehand, otherwise the checks after adding it would prove
    // nothing.
    QVERIFY(!m_checker->isCorrect(QStringLiteral("velmorca")));
    QVERIFY(m_checker->addToDictionary(QStringLiteral("velmorca")));
    m_checker->ignore(wrong);
    QVERIFY(m_checker->isCorrect(QStringLiteral("velmorca")));
    QVERIFY(m_checker->isCorrect(wrong));
    // An added word is not only accepted but also offered as a correction for words close to it.
    QVERIFY(m_checker->suggestions(QStringLiteral("velmorcaa")).contains(QStringLiteral("velmorca")));

    // One plain word a line, read by the next run.
    QFile personal(m_checker->personalFile());
    QVERIFY(personal.open(QIODevice::ReadOnly));
    QCOMPARE(personal.readAll(), QByteArray("velmorca\n"));
    // A second checker on the same files stands for a restart: the added word is read back from
    // the file, while the ignored one was kept only in memory and is wrong again.
    SpellChecker nextRun(files());
    nextRun.loadNow();
    QVERIFY(nextRun.isCorrect(QStringLiteral("velmorca")));
    QVERIFY(!nextRun.isCorrect(wrong));

    // What is not one word is not stored.
    QVERIFY(!m_checker->addToDictionary(QStringLiteral("iki kelime")));
    QVERIFY(!m_checker->addToDictionary(QStringLiteral("  ")));
}

void TestSpelling::switchedOffMarksNothingAndIsRemembered()
{
    Body body(QStringLiteral("<p>Bugün %1.</p>").arg(wrong));
    // Marks come and go without a change of the text for those who listen to it.
    QSignalSpy changes(&body.document, &QTextDocument::contentsChange);
    QSignalSpy edited(&body.editor, &NoteBodyEditor::bodyEdited);
    // Taken before the first marks are set, so that the comparison at the end covers setting,
    // clearing and setting them again.
    const int undoSteps = body.document.availableUndoSteps();
    // Completes the pending check at once, so the marks can be read without running the event
    // loop.
    body.highlighter.finishNow();
    const int at = body.find(wrong);
    QVERIFY(body.marked(at, int(wrong.size())));

    m_checker->setEnabled(false);
    QVERIFY(m_checker->misspelled(wrong).isEmpty());
    body.highlighter.finishNow();
    QVERIFY(!body.highlighter.isMarked(at));
    QVERIFY(!AppSettings::spellCheckEnabled());
    // A checker built now has to start switched off, which shows that the choice is read from the
    // settings and not held only in the first object.
    QVERIFY(!SpellChecker(files()).isEnabled());

    m_checker->setEnabled(true);
    body.highlighter.finishNow();
    QVERIFY(body.marked(at, int(wrong.size())));
    QVERIFY(AppSettings::spellCheckEnabled());
    // If marks counted as edits, opening a note would report a changed body and fill the undo
    // history with steps the user didn't make.
    QCOMPARE(changes.count(), 0);
    QCOMPARE(edited.count(), 0);
    QCOMPARE(body.document.availableUndoSteps(), undoSteps);
}

void TestSpelling::codeLinksAndAddressesAreNotMarked()
{
    // arg() replaces each %1, so the same wrong word appears six times: plain, in code, in a link,
    // in a mail address, in bold and in a pre block. Only the plain and the bold one may be
    // marked.
    Body body(QStringLiteral("<p>%1 <code>%1</code> <a href=\"https://ornek.com\">%1</a> ayse@%1.com "
                             "<b>%1</b></p><pre>%1 blok</pre>")
                  .arg(wrong));
    body.highlighter.finishNow();
    const int first = body.find(wrong);
    QVERIFY(body.marked(first, int(wrong.size())));
    // Each search starts one character past the previous hit, so the positions come in the order
    // of the HTML above. Changing the order there means changing it here.
    int next = body.find(wrong, first + 1);
    const int code = next;
    const int link = next = body.find(wrong, next + 1);
    const int mail = next = body.find(wrong, next + 1);
    const int bold = next = body.find(wrong, next + 1);
    const int block = body.find(wrong, bold + 1);
    // One character past the start is tested, so the position is inside the word and not on its
    // border.
    for (const int at : {code, link, mail, block})
        QVERIFY2(!body.highlighter.isMarked(at + 1), qPrintable(QString::number(at)));
    QVERIFY(body.marked(bold, int(wrong.size())));
    // Their menus offer nothing to correct.
    QVERIFY(body.highlighter.wordAt(code + 2).isEmpty());
    QVERIFY(body.highlighter.wordAt(link + 2).isEmpty());
    QCOMPARE(body.highlighter.wordAt(first + 2).value(QStringLiteral("misspelled")).toBool(), true);
    QCOMPARE(body.highlighter.wordAt(first + 2).value(QStringLiteral("start")).toInt(), first);
}

// Opening a note checks nothing before its first frame: the check follows in slices.
void TestSpelling::aLongNoteIsCheckedAfterItOpens()
{
    QString html;
    // The paragraphs are numbered 0 to 1499. The amount has to be large enough that the check is
    // still running after the first pass in Body's constructor.
    for (int i = 0; i < 1500; ++i)
        html += QStringLiteral("<p>Paragraf %1: toplantı notları ve %2 kelimesi.</p>").arg(i).arg(wrong);
    Body body(html);
    // Finds the last paragraph first and then the wrong word after it, the place a check running
    // from the top reaches at the end.
    const int last = body.find(wrong, body.find(QStringLiteral("Paragraf 1499")));
    QVERIFY(body.highlighter.isChecking());
    QVERIFY(!body.highlighter.isMarked(body.find(wrong) + 1));
    // Runs the event loop, which the slices need to go on, for up to 20 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(!body.highlighter.isChecking(), 20000);
    QVERIFY(body.marked(last, int(wrong.size())));
    QVERIFY(!body.highlighter.isMarked(body.find(QStringLiteral("toplantı")) + 1));
}

void TestSpelling::theWordBeingTypedIsJudgedOnceLeft()
{
    // Typed at the end, then a space.
    Body body(QStringLiteral("<p>Bugün</p>"));
    body.highlighter.finishNow();
    QSignalSpy edited(&body.editor, &NoteBodyEditor::bodyEdited);
    // "Bugün" takes positions 0 to 4, so the space lands at 5 and the word fills 6 to 14. The
    // cursor ends at 15, still touching the word, so it is not judged yet.
    body.type(5, QStringLiteral(" ") + wrong);
    QVERIFY(!body.highlighter.isMarked(6));
    // The space goes in at 6 + 9 = 15 and parts the cursor from the word, which is what allows the
    // mark.
    body.type(6 + int(wrong.size()), QStringLiteral(" "));
    QVERIFY(body.marked(6, int(wrong.size())));
    // The marks are not part of the body that is sent.
    QVERIFY(!edited.isEmpty());
    // Only the beginning is compared, so the check doesn't depend on how the space at the end is
    // written in the HTML.
    QVERIFY2(edited.last().first().toString().startsWith(QStringLiteral("<p>Bugün %1").arg(wrong)),
             qPrintable(edited.last().first().toString()));
    QVERIFY(!edited.last().first().toString().contains(QStringLiteral("style")));

    // Typed before other words, then left by moving the cursor away.
    Body middle(QStringLiteral("<p>Bugün ve yarın</p>"));
    middle.highlighter.finishNow();
    // The text becomes "Bugün bilgisyar ve yarın", with the new word at 6 and 9 characters long.
    // Text after the cursor must not make the word count as finished.
    middle.type(5, QStringLiteral(" bilgisyar"));
    QVERIFY(!middle.highlighter.isMarked(6));
    // Moving the cursor changes no text, so the move alone has to trigger the judgement of the
    // word that was left.
    middle.highlighter.setCursorPosition(0);
    QVERIFY(middle.marked(6, 9));
    QVERIFY(!middle.highlighter.isMarked(0));
}

void TestSpelling::aChosenSuggestionKeepsTheFormatAndUndoesInOneStep()
{
    Body body(QStringLiteral("<p>Bugün <b>%1</b> dedi.</p>").arg(wrong));
    body.highlighter.finishNow();
    const int at = body.find(wrong);
    // Any position inside the word will do. The map returns its full range, and the replacement
    // below uses that start and end.
    const QVariantMap word = body.highlighter.wordAt(at + 3);
    QCOMPARE(word.value(QStringLiteral("word")).toString(), wrong);
    QVERIFY(m_checker->suggestions(wrong).contains(QStringLiteral("yazmıyorum")));
    body.highlighter.replaceWord(word.value(QStringLiteral("start")).toInt(),
                                 word.value(QStringLiteral("end")).toInt(), QStringLiteral("yazmıyorum"));
    QCOMPARE(body.editor.body(), QStringLiteral("<p>Bugün <b>yazmıyorum</b> dedi.</p>"));
    QVERIFY(!body.highlighter.isMarked(at + 1));
    // A single undo has to bring back the old word with its bold format, so removing and inserting
    // must form one step.
    body.document.undo();
    QCOMPARE(body.editor.body(), QStringLiteral("<p>Bugün <b>%1</b> dedi.</p>").arg(wrong));
}

void TestSpelling::anAddedWordLosesItsMarks()
{
    Body body(QStringLiteral("<p>%1 ve %1</p>").arg(wrong));
    body.highlighter.finishNow();
    // The first occurrence is at position 0, so searching from 1 finds the second.
    const int second = body.find(wrong, 1);
    QVERIFY(body.marked(second, int(wrong.size())));
    m_checker->addToDictionary(wrong);
    // The marks are renewed by a check that may run in later turns of the event loop, so the test
    // waits for it to end before reading them.
    QTRY_VERIFY(!body.highlighter.isChecking());
    QVERIFY(!body.highlighter.isMarked(0));
    QVERIFY(!body.highlighter.isMarked(second));
    QVERIFY(body.highlighter.marks().isEmpty());
}

} // namespace tst_spelling

VELMOR_TEST_MAIN(tst_spelling::TestSpelling)
#include "tst_spelling.moc"
