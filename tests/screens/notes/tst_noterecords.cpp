// The record rules shared by the note screens, and the HTML kept for a card's preview.
#include "TestMain.h"
#include "api/ReadError.h"
#include "body/HtmlSanitizer.h"
#include "model/NoteRecords.h"
#include "screens/notes/NoteListModel.h"

#include <QtTest>

#include <limits>

// The test's own names, apart from those of the tests compiled beside it.
namespace tst_noterecords {

// Checks the note record helpers, the HTML cleaner and the list model by feeding them small JSON
// or HTML samples and comparing the exact text, list or colour that comes back. Most checks are
// table driven: Qt Test runs the slot ending in _data first, then calls the slot of the same name
// once per row, which reads the row by column name. The later tests go through NoteListModel, so
// they also show that a card applies the same rules as the plain helpers. No state is shared
// between tests, so they can run in any order.
class TestNoteRecords : public QObject {
    Q_OBJECT
private slots:
    void categoryAndTagConversions();
    void tagsRule();
    void pinRuleDiffersByScreen();
    void colourRule_data();
    void colourRule();
    void formatDate_data();
    void formatDate();
    void formatFileSize_data();
    void formatFileSize();
    void fileIcon_data();
    void fileIcon();
    void pageNumbers_data();
    void pageNumbers();
    void previewHtmlLoadsAndRunsNothing_data();
    void previewHtmlLoadsAndRunsNothing();
    void cardTextsFromOddRecords();
    void fileSizeOfEveryNumber_data();
    void fileSizeOfEveryNumber();
    void previewCutAtALineBreakShowsTheEllipsis_data();
    void previewCutAtALineBreakShowsTheEllipsis();
};

void TestNoteRecords::categoryAndTagConversions()
{
    // The raw string holds UTF-8, so the name comparison also proves that Turkish letters survive
    // parsing and the conversion to QString.
    const Category c = Category::fromJson(Json::parse(R"({"id":3,"name":"İş","color":"#10b981","created_at":"2026-01-01"})"));
    QCOMPARE(c.id(), 3);
    QCOMPARE(c.name(), QStringLiteral("İş"));
    // One fault per sample: an id given as text, a missing created_at, an id written as the real
    // 3.0, a name that is a number, and an array in place of an object. Reading is strict, so each
    // has to throw ReadError and not fall back to a default.
    for (const char* bad : {R"({"id":"3","name":"a","color":"#fff","created_at":"x"})", R"({"id":3,"name":"a","color":"#fff"})",
                            R"({"id":3.0,"name":"a","color":"#fff","created_at":"x"})", R"({"id":3,"name":5,"color":"#fff","created_at":"x"})",
                            R"([1])"})
        QVERIFY_THROWS_EXCEPTION(ReadError, Category::fromJson(Json::parse(bad)));
    const Tag t = Tag::fromJson(Json::parse(R"({"name":"iş","count":4})"));
    QCOMPARE(t.count(), 4);
    QVERIFY_THROWS_EXCEPTION(ReadError, Tag::fromJson(Json::parse(R"({"name":"iş","count":"4"})")));
}

void TestNoteRecords::tagsRule()
{
    // An array keeps its order. Numbers and booleans become text, and spaces inside an element
    // stay, so "  b " comes back untrimmed.
    const Json list = Json::parse(R"({"tags":["a",5,true,"  b "]})");
    QCOMPARE(notes::listTags(list), QStringList({"a", "5", "true", "  b "}));
    QCOMPARE(notes::editorTags(list), notes::listTags(list));
    // Only the editor rule reads tags from one comma-separated text. It trims each piece and drops
    // blank ones, so these five pieces give three tags, while the list rule gives none for the
    // same record.
    const Json text = Json::parse(R"({"tags":"  iş ,, toplantı,  ,acil  "})");
    QCOMPARE(notes::editorTags(text), QStringList({"iş", "toplantı", "acil"}));
    QVERIFY(notes::listTags(text).isEmpty());
    // A missing, null, numeric or object value counts as no tags under both rules, without an
    // exception.
    for (const char* none : {R"({})", R"({"tags":null})", R"({"tags":7})", R"({"tags":{"a":1}})"}) {
        QVERIFY(notes::listTags(Json::parse(none)).isEmpty());
        QVERIFY(notes::editorTags(Json::parse(none)).isEmpty());
    }
}

void TestNoteRecords::pinRuleDiffersByScreen()
{
    const Json boolean = Json::parse(R"({"is_pinned":true})");
    const Json one = Json::parse(R"({"is_pinned":1})");
    // The editor also takes the service's true, so that saving from it keeps a pinned note pinned.
    QVERIFY(notes::isPinnedOnHome(boolean) && notes::isPinnedInEditor(boolean));
    // The integer 1 is where the two rules part: the home screen accepts only a real boolean, the
    // editor accepts either form. Merging them into one helper would break this line.
    QVERIFY(!notes::isPinnedOnHome(one) && notes::isPinnedInEditor(one));
    // The number has to be the integer 1: the text "1" and the real 1.0 are refused by both rules,
    // as are false, 0 and a missing field.
    for (const char* no : {R"({"is_pinned":false})", R"({"is_pinned":0})", R"({"is_pinned":"1"})", R"({})", R"({"is_pinned":1.0})"}) {
        QVERIFY(!notes::isPinnedOnHome(Json::parse(no)));
        QVERIFY(!notes::isPinnedInEditor(Json::parse(no)));
    }
}

void TestNoteRecords::colourRule_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QColor>("color");
    QTest::newRow("six digits") << "#4a4a4a" << true << QColor(0x4a, 0x4a, 0x4a);
    QTest::newRow("upper case") << "#E74C3C" << true << QColor(0xe7, 0x4c, 0x3c);
    // The hash is required, so six correct hex digits without it are still refused. Hex letters
    // may be of either case.
    QTest::newRow("no hash") << "4a4a4a" << false << QColor();
    QTest::newRow("not hex") << "#zzzzzz" << false << QColor();
    QTest::newRow("empty") << "" << false << QColor();
}

void TestNoteRecords::colourRule()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(QColor, color);
    const std::optional<QColor> read = notes::categoryColor(text);
    // A mismatch here returns from the test, so the dereference below is reached only when a
    // colour was really read.
    QCOMPARE(read.has_value(), valid);
    if (valid)
        QCOMPARE(*read, color);
}

void TestNoteRecords::formatDate_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("present");
    QTest::addColumn<QString>("expected");
    // A fixed local noon keeps the expected texts independent of the day the test runs.
    // formatDate() builds the same moment again, and the two must stay equal because the rows are
    // computed from this one.
    const QDateTime now(QDate(2026, 3, 10), QTime(12, 0));
    const auto local = [&](int hoursAgo) { return now.addSecs(-3600LL * hoursAgo).toString("yyyy-MM-dd HH:mm:ss"); };
    // With present false the test passes no value at all, so the empty text of this row is not
    // used.
    QTest::newRow("missing") << "" << false << "Bilinmiyor";
    QTest::newRow("unreadable") << "dün" << true << "Bilinmiyor";
    // The limit is elapsed time and not the calendar day: 23 hours before noon on 10 March is
    // 13:00 on 9 March, yet it is shown as a time and not as "Dün".
    QTest::newRow("23 hours ago") << local(23) << true << now.addSecs(-23 * 3600).toString("HH:mm");
    // 25 hours back is 11:00 on 9 March, past the 24-hour limit, so the word for yesterday takes
    // the place of the time.
    QTest::newRow("25 hours ago") << local(25) << true << "Dün";
    // 49 hours back is 11:00 on 8 March. Beyond two days the date is written as day/month/year
    // without leading zeros.
    QTest::newRow("49 hours ago") << local(49) << true << "8/3/2026";
    // A moment after now gets a plain date and not a time, although its age is negative and so
    // below the 24-hour limit. The text also has no seconds, which the reader must accept.
    QTest::newRow("a day ahead") << now.addDays(2).toString("yyyy-MM-ddTHH:mm") << true << "12/3/2026";
    QTest::newRow("date only, long ago") << "2024-03-05" << true << "5/3/2024";
    QTest::newRow("fraction and T") << "2024-03-05T09:05:07.123456" << true << "5/3/2024";
    // The text is 11:30 local time rewritten in UTC with a Z, and the expected time is the UTC
    // one. On a machine three hours ahead of UTC the text says 08:30:00Z and the result must be
    // 08:30, so the hour is not turned back to local time.
    QTest::newRow("zone kept as written") << QDateTime(QDate(2026, 3, 10), QTime(11, 30), Qt::LocalTime).toUTC().toString("yyyy-MM-ddTHH:mm:ssZ") << true
                                         << QDateTime(QDate(2026, 3, 10), QTime(11, 30)).toUTC().toString("HH:mm");
}

void TestNoteRecords::formatDate()
{
    QFETCH(QString, text);
    QFETCH(bool, present);
    QFETCH(QString, expected);
    const QDateTime now(QDate(2026, 3, 10), QTime(12, 0));
    // nullopt stands for a record without the field, which is a different input from a text that
    // is present but unreadable. Both end as "Bilinmiyor".
    QCOMPARE(notes::formatDate(present ? std::optional<QString>(text) : std::nullopt, now), expected);
}

void TestNoteRecords::formatFileSize_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << qint64(0) << "0 B";
    // Below 1024 the count is printed whole, without a decimal. From 1024 on, one decimal is
    // shown.
    QTest::newRow("1023") << qint64(1023) << "1023 B";
    QTest::newRow("1024") << qint64(1024) << "1.0 KB";
    // The unit is chosen before rounding: 1048575 / 1024 is 1023.999, which prints as 1024.0 and
    // stays in KB because the count is still one byte short of a megabyte.
    QTest::newRow("1048575") << qint64(1048575) << "1024.0 KB";
    QTest::newRow("1048576") << qint64(1048576) << "1.0 MB";
    // MB is the largest unit, so 5 GB is shown as 5 * 1024 = 5120 MB. The qint64 on the first
    // factor keeps the product from overflowing int.
    QTest::newRow("5 GB") << qint64(5) * 1024 * 1024 * 1024 << "5120.0 MB";
}

void TestNoteRecords::formatFileSize()
{
    QFETCH(qint64, bytes);
    QFETCH(QString, text);
    QCOMPARE(notes::formatFileSize(bytes), text);
}

void TestNoteRecords::fileIcon_data()
{
    QTest::addColumn<QString>("mime");
    QTest::addColumn<QString>("icon");
    QTest::newRow("pdf") << "application/pdf" << "picture_as_pdf";
    QTest::newRow("png") << "image/png" << "image";
    // This type contains both "document" and "spreadsheet", so the result depends on the order of
    // the checks. Moving the spreadsheet check ahead would change the icon to table_chart.
    QTest::newRow("xlsx: document before spreadsheet")
        << "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet" << "description";
    QTest::newRow("excel") << "application/vnd.ms-excel" << "table_chart";
    // The same kind of order rule: "text" is tested before "html", so a web page gets the text
    // icon and not the code one.
    QTest::newRow("html text: text before html") << "text/html" << "text_snippet";
    QTest::newRow("json") << "application/json" << "code";
    QTest::newRow("program") << "application/x-msdownload" << "apps";
    // Matching respects case, so an upper-case type falls through to the general file icon, as an
    // empty type does.
    QTest::newRow("case-sensitive") << "IMAGE/PNG" << "insert_drive_file";
    QTest::newRow("empty") << "" << "insert_drive_file";
}

void TestNoteRecords::fileIcon()
{
    QFETCH(QString, mime);
    QFETCH(QString, icon);
    QCOMPARE(notes::fileIcon(mime), icon);
}

void TestNoteRecords::pageNumbers_data()
{
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("total");
    QTest::addColumn<QList<int>>("pages");
    QTest::newRow("10 pages, first") << 1 << 10 << QList<int>{1, 2, 3, 4, 5};
    // The window holds five pages with the current one in the middle: 5 - 2 = 3 to 5 + 2 = 7.
    QTest::newRow("10 pages, fifth") << 5 << 10 << QList<int>{3, 4, 5, 6, 7};
    QTest::newRow("10 pages, last") << 10 << 10 << QList<int>{6, 7, 8, 9, 10};
    // Centring on page 6 would give 4 to 8, but there are only 7 pages, so the window slides back
    // to 3 to 7 and keeps its five entries.
    QTest::newRow("7 pages, sixth") << 6 << 7 << QList<int>{3, 4, 5, 6, 7};
    // With fewer than five pages the list is just as long as the total, with no padding.
    QTest::newRow("3 pages") << 2 << 3 << QList<int>{1, 2, 3};
    QTest::newRow("2 pages") << 2 << 2 << QList<int>{1, 2};
    QTest::newRow("one page") << 1 << 1 << QList<int>{1};
}

void TestNoteRecords::pageNumbers()
{
    QFETCH(int, current);
    QFETCH(int, total);
    QFETCH(QList<int>, pages);
    QCOMPARE(notes::buildPageNumbers(current, total), pages);
}

void TestNoteRecords::previewHtmlLoadsAndRunsNothing_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("kept");
    // Inline formatting survives, while blocks turn into lines: the paragraph tags vanish, a break
    // parts the blocks, and a list item becomes a bullet in plain text.
    QTest::newRow("formatting stays") << "<p>a <b>b</b> <i>c</i></p><ul><li>d</li></ul>" << "a <b>b</b> <i>c</i><br>• d";
    QTest::newRow("a quote, then a paragraph")
        << "<blockquote>Karar: sürüm Cuma günü çıkacak.</blockquote><p>Ek: otomatik kayıt</p>"
        << "Karar: sürüm Cuma günü çıkacak.<br>Ek: otomatik kayıt";
    // Covers the mix of blocks: a heading turns bold, an ordered list gets written numbers, a line
    // feed inside pre becomes a break, and the empty paragraph leaves no blank line.
    QTest::newRow("every block a line")
        << "<h2>Başlık</h2>\n<div>bir</div><ol><li>iki</li><li>üç</li></ol><pre>dört\nbeş</pre><p></p><p>altı</p>"
        << "<b>Başlık</b><br>bir<br>1. iki<br>2. üç<br>dört<br>beş<br>altı";
    QTest::newRow("paragraphs as breaks") << "<p>bir</p><p>iki</p>" << "bir<br>iki";
    QTest::newRow("attributes go") << "<span style=\"background:url(http://x)\" onclick=\"x()\">t</span>" << "<span>t</span>";
    // Each image leaves one space, otherwise the words on either side would run together as "abc".
    // The upper-case tag with an unquoted address has to be caught too.
    QTest::newRow("images go, the words stay apart")
        << "a<img src=\"file:///etc/passwd\">b<IMG SRC=http://x/y.png>c" << "a b c";
    // The address is dropped and only an underline remains, so the text looks like a link but has
    // no target.
    QTest::newRow("links lead nowhere") << "<a href=\"https://evil\">link</a>" << "<u>link</u>";
    // Here the content goes with the tags, unlike unknown tags, whose text is kept. Nothing takes
    // its place, so x and y meet.
    QTest::newRow("scripts and styles go whole") << "x<script>alert(1)</script><style>p{}</style>y" << "xy";
    QTest::newRow("unknown tags keep text") << "<table><tr><td>hücre</td></tr></table>" << "hücre";
    // Cells are parted by a space and rows by a break. The paragraph holding only an image and the
    // rule after it add no empty lines, because breaks are not doubled.
    QTest::newRow("cells apart, rows and rules on lines of their own")
        << "<p>Ekip listesi</p><table><tr><th>Ad</th><th>Rol</th></tr><tr><td>Ayşe</td><td>Tasarım</td></tr>"
           "</table><p><img src=\"https://example.org/plan.png\" alt=\"plan\"></p><hr><p><span style=\"color:red\">"
           "Önemli</span> <font color=\"blue\">mavi</font></p><section>bir</section><section>iki</section>"
        << "Ekip listesi<br>Ad Rol<br>Ayşe Tasarım<br><span>Önemli</span> mavi<br>bir<br>iki";
    QTest::newRow("stray brackets") << "1 < 2 > 0" << "1 &lt; 2 &gt; 0";
    // A tag that is not closed before the end is treated as text, and its bracket is escaped so
    // that the output can't open a tag.
    QTest::newRow("unclosed tag") << "a <b" << "a &lt;b";
    // The comment goes as a whole with the image inside it, and unlike a bare image it leaves no
    // space.
    QTest::newRow("comments") << "a<!-- <img src=x> -->b" << "ab";
    QTest::newRow("font can't load") << "<font face=x size=7 color=red>t</font>" << "t";
}

void TestNoteRecords::previewHtmlLoadsAndRunsNothing()
{
    QFETCH(QString, html);
    QFETCH(QString, kept);
    QCOMPARE(sanitizeStyledHtml(html), kept);
}

void TestNoteRecords::cardTextsFromOddRecords()
{
    // The real clock is good enough here, because the expected texts below are either the
    // unknown-date text or empty and don't depend on it.
    const QDateTime now = QDateTime::currentDateTime();
    // Nearly each field has the wrong type: numeric content, tags as text, a size that is not a
    // number, an attachment without fields, a category with only a name, and a numeric date.
    const Json odd = Json::parse(R"({"content":5,"tags":"a,b","attachments":[{"file_size":"big"},{},{"file_name":"c"}],
                                     "category":{"name":"X"},"created_at":7})");
    QCOMPARE(NoteListModel::previewHtml(odd), QString());
    const QVariantList rows = NoteListModel::attachmentRows(odd);
    // A card lists at most two attachments. The third is only counted, which the
    // MoreAttachmentsRole check further down expects as 3 - 2 = 1.
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0].toMap()["name"].toString(), QStringLiteral("Bilinmeyen dosya"));
    QCOMPARE(rows[0].toMap()["size"].toString(), QStringLiteral("0 B"));
    QCOMPARE(rows[0].toMap()["icon"].toString(), QStringLiteral("insert_drive_file"));
    // This record has no updated_at and its created_at is unreadable, so the line is still shown
    // with the unknown-date text.
    QCOMPARE(NoteListModel::updatedLine(odd, now), QStringLiteral("Güncellendi: Bilinmiyor"));
    // Equal dates mean the note was not changed after it was created, so the update line stays
    // empty.
    const Json same = Json::parse(R"({"created_at":"2026-01-01 10:00:00","updated_at":"2026-01-01 10:00:00"})");
    QCOMPARE(NoteListModel::updatedLine(same, now), QString());

    NoteListModel model;
    // The second and third notes are an array and a bare text, not objects. Asking for the data of
    // each role on each row proves that reading them does not throw.
    model.setNotes({std::make_shared<Json>(odd), std::make_shared<Json>(Json::array()), std::make_shared<Json>(Json("x"))});
    for (int row = 0; row < model.rowCount(); ++row) {
        for (int role : model.roleNames().keys())
            model.data(model.index(row), role); // any shape reads without failing
    }
    QCOMPARE(model.data(model.index(0), NoteListModel::MoreAttachmentsRole).toInt(), 1);
    // The model follows the list rule for tags, so "a,b" as one text gives no tags on the card.
    QCOMPARE(model.data(model.index(0), NoteListModel::TagsRole).toStringList(), QStringList());
    QCOMPARE(model.data(model.index(0), NoteListModel::CreatedRole).toString(), QStringLiteral("Oluşturuldu: Bilinmiyor"));
}

void TestNoteRecords::fileSizeOfEveryNumber_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("homeText");
    // Sizes outside the range of qint64 are clamped to its ends, because converting such a real
    // directly is undefined in C++.
    constexpr qint64 largest = std::numeric_limits<qint64>::max();
    QTest::newRow("integer") << QByteArray("2048") << qint64(2048) << "2.0 KB";
    // The fraction is cut before the unit is chosen: 2048.9 becomes 2048, which is 2.0 KB.
    QTest::newRow("real, cut towards zero") << QByteArray("2048.9") << qint64(2048) << "2.0 KB";
    QTest::newRow("real below one") << QByteArray("0.99") << qint64(0) << "0 B";
    QTest::newRow("exponent") << QByteArray("1e3") << qint64(1000) << "1000 B";
    // The clamped value is 2^63 - 1. Divided by 1048576 it rounds to 2^43 = 8796093022208 MB.
    QTest::newRow("beyond qint64") << QByteArray("1e300") << largest << "8796093022208.0 MB";
    QTest::newRow("unsigned beyond qint64")
        << QByteArray("18446744073709551615") << largest << "8796093022208.0 MB";
    QTest::newRow("largest integer") << QByteArray("9223372036854775807") << largest << "8796093022208.0 MB";
    QTest::newRow("negative integer") << QByteArray("-5") << qint64(-5) << "-5 B";
    // Cutting goes towards zero, so -2048.9 gives -2048 and not -2049. A negative count is below
    // 1024 and is therefore shown in bytes.
    QTest::newRow("negative real") << QByteArray("-2048.9") << qint64(-2048) << "-2048 B";
    QTest::newRow("far below zero") << QByteArray("-1e300") << std::numeric_limits<qint64>::min()
                                    << "-9223372036854775808 B";
    // A number in quotes is not converted: text, null and booleans all count as size 0.
    QTest::newRow("text") << QByteArray("\"2048\"") << qint64(0) << "0 B";
    QTest::newRow("null") << QByteArray("null") << qint64(0) << "0 B";
    QTest::newRow("boolean") << QByteArray("true") << qint64(0) << "0 B";
}

void TestNoteRecords::fileSizeOfEveryNumber()
{
    QFETCH(QByteArray, value);
    QFETCH(qint64, bytes);
    QFETCH(QString, homeText);
    // The value is pasted in as JSON source, so the parser decides whether it is a signed,
    // unsigned or real number, as it would for a real reply.
    const Json attachment = Json::parse(QByteArray(R"({"file_size":)") + value + "}");
    QCOMPARE(notes::fileSize(attachment), bytes);
    // The card reads the size by the same rule.
    const Json note{{"attachments", Json::array({attachment})}};
    // value(0) gives an empty variant when the row is missing, so a failure shows up as a text
    // mismatch and not as an access out of range.
    QCOMPARE(NoteListModel::attachmentRows(note).value(0).toMap().value("size").toString(), homeText);
}

void TestNoteRecords::previewCutAtALineBreakShowsTheEllipsis_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("preview");
    // A preview holds three lines. The fourth paragraph is dropped, and the ellipsis is attached
    // to the third line to show that more follows.
    QTest::newRow("four paragraphs") << "<p>bir</p><p>iki</p><p>üç</p><p>dört</p>"
                                     << "bir<br>iki<br>üç…";
    QTest::newRow("four lines by breaks") << "a<br>b<br>c<br>d"
                                          << "a<br>b<br>c…";
    // What is cut off here is only empty lines, so there is no ellipsis and the trailing breaks go
    // as well.
    QTest::newRow("empty fourth line") << "a<br>b<br>c<br><br>"
                                       << "a<br>b<br>c";
    QTest::newRow("three paragraphs: all shown") << "<p>bir</p><p>iki</p><p>üç</p>"
                                                 << "bir<br>iki<br>üç";
    QTest::newRow("one long line: the text engine elides") << "<p>uzun</p>"
                                                           << "uzun";
    // The ellipsis comes after the formatted text, and the bold tag opened before the cut is still
    // properly closed.
    QTest::newRow("formatting before the cut") << "<p><b>a</b></p><p>b</p><p>c</p><p>d</p>"
                                               << "<b>a</b><br>b<br>c…";
    // Content without tags is escaped, and both \n and \r\n count as one line break, so the fourth
    // line is cut as with HTML.
    QTest::newRow("plain text keeps its lines and characters") << "bir & iki\nüç\r\ndört\nbeş"
                                                                << "bir &amp; iki<br>üç<br>dört…";
}

void TestNoteRecords::previewCutAtALineBreakShowsTheEllipsis()
{
    QFETCH(QString, content);
    QFETCH(QString, preview);
    QCOMPARE(NoteListModel::previewHtml(Json{{"content", content.toStdString()}}), preview);
}

} // namespace tst_noterecords

VELMOR_TEST_GUILESS_MAIN(tst_noterecords::TestNoteRecords)
#include "tst_noterecords.moc"
