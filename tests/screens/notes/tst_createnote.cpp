// Note creation against the fake service: the plan's limits, tags, the choice of files, the create
// request byte for byte, its failures, the one upload and what the notes home shows afterwards.
#include "CreateNoteFixture.h"
#include "TestMain.h"
#include "WorkerGate.h"
#include "base/Palette.h"
#include "screens/notes/HomeScreen.h"

// The test's own names, apart from those of the tests compiled beside it.
namespace tst_createnote {

namespace {

// 1024 * 1024. Plan sizes are held to the same factor, so "10M" has to come out as 10 * MB =
// 10485760 bytes.
constexpr qint64 MB = 1048576;

// The id 42 comes back in the path of the upload, /notes/42/attachments, which the tests register
// by hand. Change both together.
const char* createdAnswer = R"({"success":true,"message":"Not oluşturuldu","data":{"note":{"id":42}}})";

// Puts the plan in as raw JSON without checking it, so a row can pass a map, null or a quoted
// string and still get a well-formed envelope around it. That is how the rows with a plan of the
// wrong kind are made.
QByteArray planAnswer(const QByteArray& plan)
{
    return R"({"success":true,"data":{"user":{"username":"ayse"},"plan":)" + plan + "}}";
}

// All three arguments are plain qint64 numbers, so a swapped pair would still compile: the order
// is the number of files, the bytes of one file, the bytes of all together.
NoteFileChoice::FileLimits limitsOf(qint64 maxFiles, qint64 maxFileBytes, qint64 maxTotalBytes)
{
    NoteFileChoice::FileLimits limits;
    limits.maxFiles = maxFiles;
    limits.maxFileBytes = maxFileBytes;
    limits.maxTotalBytes = maxTotalBytes;
    return limits;
}

// The notes home on an empty page, its start-up loads over, with note creation opened by its "+".
struct FromHome {
    HomeScreen* home = nullptr;
    // Null when the top of the navigator is not a creation screen; callers check it with QVERIFY
    // before they use it.
    CreateNoteScreen* screen = nullptr;
};

// Leaves an empty request record behind, with the home's loads and the plan request already sent,
// so that what a caller counts afterwards comes from its own steps. Both screens sit on the
// navigator of the given context, which has to outlive the returned pointers.
FromHome openCreationFromHome(TestContext& t)
{
    t.service.on("GET", notesPath, FakeAnswer::json(200, R"({"success":true,"data":{"notes":[]}})"));
    auto* home = new HomeScreen(t.context(), QStringLiteral("PHPSESSID=abc"), QStringLiteral("ayse"));
    // Ten minutes, far past the 15 s waits used here, so the welcome does not come up while a test
    // is comparing messages or requests.
    home->setWelcomeDelayForTesting(600000);
    t.navigator.push(home);
    // The start-up loads have to be through before creation opens. One that came in late would
    // become lastRequest() in place of the plan's, or would slip in after the record is cleared.
    if (!QTest::qWaitFor([&] { return t.service.requestCount() >= 5; }, 15000))
        qWarning("the home's loads were not all sent");
    QTest::qWait(100);
    home->_openCreateNote();
    auto* screen = qobject_cast<CreateNoteScreen*>(t.navigator.top());
    // Without this wait the plan request could arrive after clearRequests() and be counted by the
    // caller as one of its own.
    if (!QTest::qWaitFor([&] { return t.service.lastRequest().path == profilePath; }, 15000))
        qWarning("the plan was not asked for");
    t.service.clearRequests();
    return {home, screen};
}

} // namespace

} // namespace tst_createnote

// Test data columns travel as QVariant, which has to know the type. The macro must stand at global
// scope and ahead of the first addColumn with this type, hence the break in the namespace.
Q_DECLARE_METATYPE(NoteFileChoice::FileLimits)

namespace tst_createnote {

// Qt Test runs the private slots as tests and feeds a slot from the one of the same name ending in
// _data, once for each row. Tests that need a screen build a new fixture or context inside the
// function, so no choice, message or request carries over from one row to the next.
class TestCreateNote : public QObject {
    Q_OBJECT
private slots:
    void convertSizeToBytes_data();
    void convertSizeToBytes();
    void limitTextsOfAPlan_data();
    void limitTextsOfAPlan();
    void planIsLoadedOrTheDefaultsStay_data();
    void planIsLoadedOrTheDefaultsStay();
    void messageStyles_data();
    void messageStyles();
    void fileIconsByExtension_data();
    void fileIconsByExtension();
    void fileDialogOffersTheExtensions();
    void choiceChecksInTheirOrder_data();
    void choiceChecksInTheirOrder();
    void tagsFromTheInputAndThePopularChips();
    void categoryChoice();
    void choosingFilesAgainstTheLimits_data();
    void choosingFilesAgainstTheLimits();
    void secondChoiceReplacesTheFirstAndRemovalDropsOneRow();
    void droppedFilesPassTheDialogsFilter();
    void unreadableFileIsTheDialogsFailure();
    void chosenFilesAreReadOffTheInterfaceThread();
    void savedWhileFilesAreReadWaitsForThem_data();
    void savedWhileFilesAreReadWaitsForThem();
    void createBodyByteForByte_data();
    void createBodyByteForByte();
    void emptyBodyIsNotSent();
    void createFailuresKeepTheScreen_data();
    void createFailuresKeepTheScreen();
    void uploadCarriesEveryFileInOneRequest_data();
    void uploadCarriesEveryFileInOneRequest();
    void uploadOutcomesThenTheCreationOnTheHome_data();
    void uploadOutcomesThenTheCreationOnTheHome();
    void homePlusOpensCreationAndReloadsOnClose_data();
    void homePlusOpensCreationAndReloadsOnClose();
    void creationSentBeforeClosingStillCompletes();
};

// Fixes how a plan's size text is read: a whole number, then a unit. The number and the unit fall
// back separately, to 10 and to megabytes, so a bad text still gives a usable limit and not zero.
void TestCreateNote::convertSizeToBytes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("bytes");
    QTest::newRow("10M") << "10M" << 10 * MB;
    QTest::newRow("10MB") << "10MB" << 10 * MB;
    QTest::newRow("no unit") << "10" << 10 * MB;
    QTest::newRow("2G") << "2G" << 2 * 1073741824LL;
    QTest::newRow("lower case 2gb") << "2gb" << 2 * 1073741824LL;
    // The number can't be read as a whole one and falls back to 10, but the G still counts: 10 *
    // 1073741824, not 1.5 times that.
    QTest::newRow("a fraction is not read") << "1.5G" << 10 * 1073741824LL;
    // K is not a known unit, so the result is 10 MB and not 500 KB. choosingFilesAgainstTheLimits
    // relies on the same reading to let a file of 2 MB through.
    QTest::newRow("another letter is not read") << "500K" << 10 * MB;
    QTest::newRow("empty") << "" << 10 * MB;
    QTest::newRow("25M") << "25M" << 25 * MB;
    // 99999999999999 * 1073741824 is about 1.07e23, far over the qint64 end of about 9.22e18.
    // Clamping matters because a wrapped product could turn into a tiny or negative limit.
    QTest::newRow("beyond the range is held at its end")
        << "99999999999999G" << std::numeric_limits<qint64>::max();
}

void TestCreateNote::convertSizeToBytes()
{
    QFETCH(QString, text);
    QFETCH(qint64, bytes);
    QCOMPARE(CreateNoteScreen::convertSizeToBytes(text), bytes);
}

// Fixes the two labels made from a plan. Storage is a number of megabytes and switches to GB from
// 1000 on; the file size is a text such as "25M" that gets a B added.
void TestCreateNote::limitTextsOfAPlan_data()
{
    QTest::addColumn<QByteArray>("plan");
    QTest::addColumn<QString>("storage");
    QTest::addColumn<QString>("fileSize");
    QTest::newRow("nothing given") << QByteArray("{}") << "50MB toplam"
                                   << "10MB";
    // 2000 / 1000 is exactly 2, so the label has no decimal. The step is 1000 here, unlike the
    // 1024 used when the limits are turned into bytes.
    QTest::newRow("2000 MB, 1G") << QByteArray(R"({"max_storage_mb":2000,"max_file_size":"1G"})")
                                 << "2GB toplam"
                                 << "1GB";
    QTest::newRow("1500 MB") << QByteArray(R"({"max_storage_mb":1500})") << "1.5GB toplam"
                             << "10MB";
    // 1024 / 1000 = 1.024, written with one decimal as "1.0GB". Whole multiples such as 1000 and
    // 2000 lose the decimal, so "1GB" and "1.0GB" stand for different plans.
    QTest::newRow("1024 MB") << QByteArray(R"({"max_storage_mb":1024,"max_file_size":"25M"})")
                             << "1.0GB toplam"
                             << "25MB";
    QTest::newRow("2048 MB") << QByteArray(R"({"max_storage_mb":2048})") << "2.0GB toplam"
                             << "10MB";
    QTest::newRow("500 MB") << QByteArray(R"({"max_storage_mb":500,"max_file_size":"10M"})") << "500MB toplam"
                            << "10MB";
    // Below 1000 the number is written as the plan gives it, fraction included, and stays in MB.
    QTest::newRow("a real below 1000") << QByteArray(R"({"max_storage_mb":50.5})") << "50.5MB toplam"
                                       << "10MB";
    QTest::newRow("1000 exactly") << QByteArray(R"({"max_storage_mb":1000})") << "1GB toplam"
                                  << "10MB";
}

void TestCreateNote::limitTextsOfAPlan()
{
    QFETCH(QByteArray, plan);
    QFETCH(QString, storage);
    QFETCH(QString, fileSize);
    const Json value = Json::parse(plan.toStdString());
    QCOMPARE(CreateNoteScreen::storageLimitTextFor(value), storage);
    QCOMPARE(CreateNoteScreen::fileSizeLimitTextFor(value), fileSize);
}

// Rows pair an answer of the profile request with the hint the screen then shows. planKept says
// whether the plan itself was stored, which is what later decides the limits for choosing files.
void TestCreateNote::planIsLoadedOrTheDefaultsStay_data()
{
    QTest::addColumn<FakeAnswer>("profile");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<bool>("planKept");
    // Without a plan the hint ends in "50MB", while an empty plan gives "50MB toplam". The missing
    // word is what tells untouched defaults from labels worked out from a plan with nothing in it.
    const QString defaults = "Tüm dosya türleri desteklenir (Tek dosya: 10MB, 50MB)";
    QTest::newRow("a plan")
        << FakeAnswer::json(200, planAnswer(R"({"max_file_size":"1G","max_storage_mb":2048,"max_files":3})"))
        << "Tüm dosya türleri desteklenir (Tek dosya: 1GB, 2.0GB toplam)" << true;
    QTest::newRow("a plan without limits")
        << FakeAnswer::json(200, planAnswer("{}"))
        << "Tüm dosya türleri desteklenir (Tek dosya: 10MB, 50MB toplam)" << true;
    QTest::newRow("no plan") << FakeAnswer::json(200, planAnswer("null")) << defaults << false;
    QTest::newRow("refused") << FakeAnswer::json(200, R"({"success":false})") << defaults << false;
    QTest::newRow("status 500") << FakeAnswer::json(500, "{}") << defaults << false;
    QTest::newRow("not JSON") << FakeAnswer::json(200, "<html>") << defaults << false;
    // One value of the wrong kind discards the plan as a whole, not just that field: nothing is
    // stored and the default hint stays.
    QTest::newRow("a limit of the wrong kind")
        << FakeAnswer::json(200, planAnswer(R"({"max_storage_mb":"çok"})")) << defaults << false;
    QTest::newRow("a file size of the wrong kind")
        << FakeAnswer::json(200, planAnswer(R"({"max_file_size":25})")) << defaults << false;
    QTest::newRow("plan not a map") << FakeAnswer::json(200, planAnswer(R"("premium")")) << defaults << false;
    QTest::newRow("dropped") << FakeAnswer::dropped() << defaults << false;
}

void TestCreateNote::planIsLoadedOrTheDefaultsStay()
{
    QFETCH(FakeAnswer, profile);
    QFETCH(QString, hint);
    QFETCH(bool, planKept);
    CreateFixture f(profile);
    // Retried, because the answer may still be on its way after the fixture's short wait.
    QTRY_COMPARE(f.screen->limitHint(), hint);
    QCOMPARE(f.screen->userPlan().has_value(), planKept);
    // A plan that can't be loaded stays silent: the defaults apply and no message interrupts the
    // user.
    QVERIFY(f.t.messageTexts().isEmpty());
}

// A message gets its style from the words in its text alone, so the order of the checks is part of
// the behaviour: warning words first, then failure, then success, and error for the rest.
void TestCreateNote::messageStyles_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("style");
    QTest::addColumn<QColor>("color");
    // The styles travel as int, so the column needs no metatype of its own for the enum.
    const int warning = int(CreateNoteScreen::MessageStyle::Warning);
    const int error = int(CreateNoteScreen::MessageStyle::Error);
    const int success = int(CreateNoteScreen::MessageStyle::Success);
    QTest::newRow("warning sign") << "⚠️ Dosya seçme hatası!" << warning << palette::warning;
    QTest::newRow("En fazla") << "En fazla 2 dosya" << warning << palette::warning;
    // Holds a warning word and a failure word at once; the warning is looked for first and wins.
    QTest::newRow("limit wins over başarısız") << "limit başarısız" << warning << palette::warning;
    // "başarısız" contains "başarı", the success word. The failure has to be tested before the
    // success, or this text would be shown as one.
    QTest::newRow("başarısız") << "Dosya yükleme başarısız: 500" << error << palette::error;
    QTest::newRow("başarı") << "Kayıt başarılı" << success << palette::success;
    QTest::newRow("tamamlandı") << "İşlem tamamlandı" << success << palette::success;
    QTest::newRow("anything else") << "İçerik gerekli!" << error << palette::error;
    // The match minds upper and lower case: "Limit" does not contain "limit", so the text falls
    // through to the error style.
    QTest::newRow("Limit in capitals is not a warning") << "Limit" << error << palette::error;
}

void TestCreateNote::messageStyles()
{
    QFETCH(QString, text);
    QFETCH(int, style);
    QFETCH(QColor, color);
    QCOMPARE(int(CreateNoteScreen::messageStyle(text)), style);
    const Message message = CreateNoteScreen::styledMessage(text);
    QCOMPARE(message.color, color);
    // Styled messages float, unlike the one shown after a successful creation, which
    // createBodyByteForByte expects not to.
    QVERIFY(message.floating);
    QCOMPARE(message.durationMs, 4000);
    QVERIFY(!message.icon.isEmpty());
}

// Goes from file name to icon in two steps, first the extension, then the lookup, so rows can test
// either: a name with an odd dot, or an extension with no icon of its own.
void TestCreateNote::fileIconsByExtension_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("icon");
    QTest::newRow("pdf") << "rapor.pdf"
                         << "picture_as_pdf";
    // Case is dropped on the way: DOCX finds the icon of docx.
    QTest::newRow("upper case") << "RAPOR.DOCX"
                                << "description";
    QTest::newRow("csv is a table") << "a.csv"
                                    << "table_chart";
    QTest::newRow("odp") << "sunum.odp"
                         << "slideshow";
    QTest::newRow("conf") << "x.conf"
                          << "text_snippet";
    QTest::newRow("nef") << "foto.nef"
                         << "image";
    QTest::newRow("3gp") << "v.3gp"
                         << "video_file";
    QTest::newRow("opus") << "s.opus"
                          << "audiotrack";
    // Just the part after the last dot is looked up, here gz, so the tar before it has no say.
    QTest::newRow("last dot counts") << "yedek.tar.gz"
                                     << "archive";
    QTest::newRow("htm") << "sayfa.htm"
                         << "code";
    QTest::newRow("yml") << "a.yml"
                         << "code";
    QTest::newRow("apk") << "app.apk"
                         << "install_desktop";
    QTest::newRow("woff2") << "f.woff2"
                           << "font_download";
    QTest::newRow("azw3") << "k.azw3"
                          << "menu_book";
    QTest::newRow("blend") << "m.blend"
                           << "view_in_ar";
    QTest::newRow("toast") << "d.toast"
                           << "album";
    // The icon lookup and the dialog's list are separate. Being offered does not give an extension
    // an icon; what the lookup doesn't know gets the generic one.
    QTest::newRow("tex is offered but generic") << "makale.tex"
                                                << "insert_drive_file";
    QTest::newRow("eps") << "logo.eps"
                         << "insert_drive_file";
    QTest::newRow("orf") << "ham.orf"
                         << "insert_drive_file";
    QTest::newRow("no extension") << "README"
                                  << "insert_drive_file";
    // A dot with nothing behind it counts like no dot at all: the empty extension gets the generic
    // icon too.
    QTest::newRow("ends in a dot") << "garip."
                                   << "insert_drive_file";
}

void TestCreateNote::fileIconsByExtension()
{
    QFETCH(QString, fileName);
    QFETCH(QString, icon);
    QCOMPARE(NoteFileChoice::_getFileIcon(NoteFileChoice::fileExtension(fileName)), icon);
}

// Checks the list of extensions itself and then the filter the dialog receives, which is why a
// file is really chosen halfway through.
void TestCreateNote::fileDialogOffersTheExtensions()
{
    const QStringList& extensions = NoteFileChoice::offeredExtensions();
    QCOMPARE(extensions.size(), 121);
    QCOMPARE(extensions.first(), QStringLiteral("pdf"));
    QCOMPARE(extensions.last(), QStringLiteral("conf"));
    // The counts belong together: 121 entries with "html" in twice leave 120 distinct ones. A new
    // extension raises both numbers, a second copy of an old one just the first.
    QCOMPARE(extensions.count(QStringLiteral("html")), 2);
    QCOMPARE(QSet<QString>(extensions.begin(), extensions.end()).size(), 120);

    CreateFixture f;
    f.pick({f.makeFile("a.txt", 10)});
    // One filter and no more, so the dialog has no second entry that would show other kinds of
    // files.
    QCOMPARE(f.t.desktop.pickFilters.size(), 1);
    const QString filter = f.t.desktop.pickFilters.first();
    QVERIFY(filter.contains(QLatin1String("(*.pdf *.doc *.docx ")));
    QVERIFY(filter.endsWith(QLatin1String(" *.log *.cfg *.ini *.conf)")));
}

// Feeds checkChoice with bare names and sizes, so gigabyte cases need no files on disk. The checks
// run in a fixed order, number of files, then each file, then the total, and the first one broken
// decides the outcome and the message.
void TestCreateNote::choiceChecksInTheirOrder_data()
{
    QTest::addColumn<NoteFileChoice::FileLimits>("limits");
    QTest::addColumn<QList<qint64>>("sizes");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("message");
    using Check = NoteFileChoice::ChoiceCheck;
    const auto defaults = limitsOf(2, 10 * MB, 50 * MB);
    QTest::newRow("three of two")
        << defaults << QList<qint64>{1, 1, 1} << int(Check::TooMany)
        << "⚠️ En fazla 2 dosya ekleyebilirsiniz!\n\nLütfen daha az dosya seçin veya ayrı notlar "
           "oluşturun.";
    // Breaks two limits at once: three files where two are allowed, and a first one of 11 MB over
    // 10 MB. The number is checked first, so its message is the one given.
    QTest::newRow("too many goes before too large")
        << defaults << QList<qint64>{11 * MB, 1, 1} << int(Check::TooMany)
        << "⚠️ En fazla 2 dosya ekleyebilirsiniz!\n\nLütfen daha az dosya "
           "seçin veya ayrı notlar oluşturun.";
    QTest::newRow("two of 6 MB") << defaults << QList<qint64>{6 * MB, 6 * MB} << int(Check::Accepted)
                                 << "2 dosya seçildi";
    // The limits are inclusive: a file of exactly 10485760 bytes passes, and the next row refuses
    // one of 10485761.
    QTest::newRow("exactly at the file limit")
        << defaults << QList<qint64>{10 * MB} << int(Check::Accepted) << "1 dosya seçildi";
    QTest::newRow("one byte more") << defaults << QList<qint64>{10 * MB + 1} << int(Check::FileTooLarge)
                                   << "f0 dosyası 10MB limitini aşıyor!";
    // f0 is within the limit, so the message names f1: the first file that breaks it, not the
    // first of the list.
    QTest::newRow("the first too large is named")
        << defaults << QList<qint64>{1, 11 * MB} << int(Check::FileTooLarge)
        << "f1 dosyası 10MB limitini aşıyor!";
    // Room for three files but just 12 MB together, so the total can be reached while each file
    // stays under 10 MB: 6 + 6 = 12 passes, and one byte more is refused.
    const auto small = limitsOf(3, 10 * MB, 12 * MB);
    QTest::newRow("total exactly at the limit")
        << small << QList<qint64>{6 * MB, 6 * MB} << int(Check::Accepted) << "2 dosya seçildi";
    QTest::newRow("total one byte more")
        << small << QList<qint64>{6 * MB, 6 * MB, 1} << int(Check::TotalTooLarge)
        << "Toplam dosya boyutu 12MB toplam limitini aşıyor!";
    const auto large = limitsOf(3, 1073741824LL, 2048 * MB);
    QTest::newRow("900 MB of 1G") << large << QList<qint64>{900 * MB} << int(Check::Accepted)
                                  << "1 dosya seçildi";
    // Each file is under the limit of 1 GB, but 3 * 943718400 = 2831155200 bytes is over the total
    // of 2147483648. The sum no longer fits a signed 32-bit number, so it has to be kept in 64
    // bits; wrapped, it would turn negative and pass.
    QTest::newRow("three of 900 MB") << large << QList<qint64>{900 * MB, 900 * MB, 900 * MB}
                                     << int(Check::TotalTooLarge)
                                     << "Toplam dosya boyutu 12MB toplam limitini aşıyor!";
    // An empty list breaks no limit, so checkChoice accepts it and counts 0 files.
    QTest::newRow("none chosen") << defaults << QList<qint64>{} << int(Check::Accepted) << "0 dosya seçildi";
}

void TestCreateNote::choiceChecksInTheirOrder()
{
    QFETCH(NoteFileChoice::FileLimits, limits);
    QFETCH(QList<qint64>, sizes);
    QFETCH(int, outcome);
    QFETCH(QString, message);
    QList<QPair<QString, qint64>> files;
    // The size of the list is read before the append, so the names run f0, f1, f2 in the order of
    // the sizes.
    for (qint64 size : sizes)
        files.append({QStringLiteral("f%1").arg(files.size()), size});
    // The labels in the messages are passed in and not worked out from the limits. They are the
    // same for all rows, which is why the row with 2048 MB of storage still expects "12MB toplam".
    const auto check =
        NoteFileChoice::checkChoice(files, limits, QStringLiteral("10MB"), QStringLiteral("12MB toplam"));
    QCOMPARE(int(check.outcome), outcome);
    QCOMPARE(check.message, message);
}

// Tags come in by two ways with different rules: typed text is trimmed, a popular chip is taken
// exactly as the service named it. Both refuse a tag that is already there.
void TestCreateNote::tagsFromTheInputAndThePopularChips()
{
    CreateFixture f;
    QSignalSpy cleared(f.screen, &CreateNoteScreen::tagInputChanged);
    // The first text is trimmed to "proje" and added, the second is a duplicate, the third is
    // blank. The input is cleared in all three cases, so a refused tag doesn't stay in the field.
    for (const QString& typed :
         {QStringLiteral("  proje "), QStringLiteral("proje"), QStringLiteral("   ")}) {
        f.screen->setTagInput(typed);
        f.screen->_submitTagInput();
        QCOMPARE(f.screen->tagInput(), QString());
    }
    QCOMPARE(cleared.size(), 6); // typed, then cleared, every time
    // The second label has two spaces before the bracket: one belongs to the tag's name, the other
    // to the label.
    QCOMPARE(f.screen->popularTagChips(), QVariantList({"iş (4)", " boşluklu  (1)"}));
    f.screen->_addPopularTag(0);
    f.screen->_addPopularTag(1); // added as it is, untrimmed
    f.screen->_addPopularTag(0); // already there
    // There are just two chips, so index 7 names none and must change nothing.
    f.screen->_addPopularTag(7);
    QCOMPARE(f.screen->selectedTags(), QStringList({"proje", "iş", " boşluklu "}));
    f.screen->_addTag(QStringLiteral("İş")); // another case is another tag
    f.screen->_removeTag(QStringLiteral("iş"));
    f.screen->_removeTag(QStringLiteral("yok"));
    // Removal goes by the exact text: taking out "iş" leaves "İş", and "yok" was never there. The
    // rest keeps the order in which it was added.
    QCOMPARE(f.screen->selectedTags(), QStringList({"proje", " boşluklu ", "İş"}));
}

void TestCreateNote::categoryChoice()
{
    CreateFixture f;
    QCOMPARE(f.screen->categoryOptions().size(), 2);
    // The fixture's JSON gives the colour as the text "#10b981"; the options have to carry a real
    // QColor.
    QCOMPARE(f.screen->categoryOptions().at(1).toMap().value("color").value<QColor>(),
             QColor(0x10, 0xb9, 0x81));
    QCOMPARE(f.screen->selectedCategoryIndex(), -1);
    f.screen->_selectCategory(1);
    // The choice is made by position and kept as a category: index 1 is the one with id 2. The
    // create request later sends the id, never the index.
    QCOMPARE(f.screen->selectedCategory()->id(), 2);
    f.screen->_selectCategory(-1);
    QVERIFY(!f.screen->selectedCategory());
    // Past the end of the two categories: the list must not be read there, and nothing is chosen.
    f.screen->_selectCategory(9);
    QVERIFY(!f.screen->selectedCategory());
}

// Takes the limits through the whole path, from the plan's answer over the dialog to real files on
// disk. Each row starts with "önceki.txt" already chosen, so kept shows what a refused choice does
// to an earlier one.
void TestCreateNote::choosingFilesAgainstTheLimits_data()
{
    QTest::addColumn<FakeAnswer>("profile");
    QTest::addColumn<QList<qint64>>("sizes");
    QTest::addColumn<QStringList>("kept");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QColor>("color");
    const FakeAnswer none = FakeAnswer::json(500, "{}");
    // Too many files leaves the earlier choice as it was, whereas a size limit that is broken
    // empties it. The rows below with an empty list hold that second case.
    QTest::newRow("three without a plan keeps the earlier choice")
        << none << QList<qint64>{1, 2, 3} << QStringList{"önceki.txt"}
        << "⚠️ En fazla 2 dosya ekleyebilirsiniz!\n\nLütfen daha az dosya seçin veya ayrı notlar "
           "oluşturun."
        << palette::warning;
    // 12 MB together is fine under the default total of 50 MB; the file limit of 10 MB counts for
    // each file alone.
    QTest::newRow("two of 6 MB") << none << QList<qint64>{6 * MB, 6 * MB} << QStringList{"d0.bin", "d1.bin"}
                                 << "2 dosya seçildi" << palette::success;
    QTest::newRow("11 MB against 10MB empties the choice")
        << none << QList<qint64>{11 * MB} << QStringList{} << "d0.bin dosyası 10MB limitini aşıyor!"
        << palette::warning;
    QTest::newRow("exactly 10 MB passes")
        << none << QList<qint64>{10 * MB} << QStringList{"d0.bin"} << "1 dosya seçildi" << palette::success;
    QTest::newRow("10 MB and a byte fails") << none << QList<qint64>{10 * MB + 1} << QStringList{}
                                            << "d0.bin dosyası 10MB limitini aşıyor!" << palette::warning;
    // Storage of 1 MB and files of up to 1 MB each, so that small files can reach the total
    // without breaking the file limit first.
    const FakeAnswer tiny =
        FakeAnswer::json(200, planAnswer(R"({"max_files":3,"max_file_size":"1M","max_storage_mb":1})"));
    // Each file has 614400 bytes and passes on its own, but the two make 1228800, over the 1048576
    // allowed together.
    QTest::newRow("total above the plan's storage")
        << tiny << QList<qint64>{600 * 1024, 600 * 1024} << QStringList{}
        << "Toplam dosya boyutu 1MB toplam limitini aşıyor!" << palette::warning;
    QTest::newRow("total exactly at the plan's storage")
        << tiny << QList<qint64>{MB / 2, MB / 2} << QStringList{"d0.bin", "d1.bin"} << "2 dosya seçildi"
        << palette::success;
    // "500K" is read as 10 MB, as convertSizeToBytes fixes it, so a file of 2 MB is accepted.
    QTest::newRow("a plan counting 500K as 10 MB")
        << FakeAnswer::json(200, planAnswer(R"({"max_file_size":"500K"})")) << QList<qint64>{2 * MB}
        << QStringList{"d0.bin"} << "1 dosya seçildi" << palette::success;
}

void TestCreateNote::choosingFilesAgainstTheLimits()
{
    QFETCH(FakeAnswer, profile);
    QFETCH(QList<qint64>, sizes);
    QFETCH(QStringList, kept);
    QFETCH(QString, message);
    QFETCH(QColor, color);
    CreateFixture f(profile);
    // Files chosen before the plan is in would be checked against the defaults. Rows answered with
    // 500 never get a plan, so waiting there would just run into the timeout.
    if (profile.status == 200)
        QTRY_VERIFY(f.screen->userPlan().has_value());
    f.pick({f.makeFile(QStringLiteral("önceki.txt"), 5)});
    QCOMPARE(f.fileNames(), QStringList{"önceki.txt"});
    f.t.messages.dismiss();
    QStringList paths;
    for (qint64 size : sizes)
        paths.append(f.makeFile(QStringLiteral("d%1.bin").arg(paths.size()), size));
    f.pick(paths);
    QCOMPARE(f.t.messageTexts().last(), message);
    QCOMPARE(f.t.messages.requested().last().color, color);
    QCOMPARE(f.fileNames(), kept);
    QCOMPARE(f.screen->files()->fileRows().size(), kept.size());
    // The flag has to fall after a refusal as well, because a save pressed while it is set waits
    // for the reading to end.
    QVERIFY(!f.screen->files()->isReading());
}

// A second choice takes the place of the first and is not added to it, so the limits are checked
// against one choice at a time. Rows are removed by position.
void TestCreateNote::secondChoiceReplacesTheFirstAndRemovalDropsOneRow()
{
    CreateFixture f;
    f.pick({f.makeFile("bir.pdf", 1023), f.makeFile("iki.png", 2048)});
    f.pick({f.makeFile("üç.mp3", 3 * MB / 2), f.makeFile("dört", 1)});
    QCOMPARE(f.fileNames(), QStringList({"üç.mp3", "dört"}));
    const QVariantMap first = f.screen->files()->fileRows().first().toMap();
    // 3 * MB / 2 is 1572864 bytes, which is 1.5 MB; the one-byte file below shows the plain unit
    // without a decimal.
    QCOMPARE(first.value("size").toString(), QStringLiteral("1.5 MB"));
    QCOMPARE(first.value("icon").toString(), QStringLiteral("audiotrack"));
    QCOMPARE(f.screen->files()->fileRows().last().toMap().value("size").toString(), QStringLiteral("1 B"));
    QCOMPARE(f.screen->files()->selectedFiles().first().content.size(), 3 * MB / 2);
    f.screen->files()->_removeFile(0);
    // One row is left at this point, so 5 names none and the list has to stay as it is.
    f.screen->files()->_removeFile(5);
    QCOMPARE(f.fileNames(), QStringList({"dört"}));
    // Choosing and removing files is local work: nothing reaches the service before the note is
    // saved.
    QCOMPARE(f.t.service.requestCount(), 0);
}

// Dropped files don't pass through the dialog, so the screen applies the list of extensions
// itself. What does not match is refused by name and the rest is taken as a choice.
void TestCreateNote::droppedFilesPassTheDialogsFilter()
{
    CreateFixture f;
    // One row for each case: an upper-case extension that matches, one that is not offered, none
    // at all, and a plain match.
    const QList<QUrl> urls{
        QUrl::fromLocalFile(f.makeFile("rapor.PDF", 10)), QUrl::fromLocalFile(f.makeFile("program.xyz", 10)),
        QUrl::fromLocalFile(f.makeFile("uzantısız", 10)), QUrl::fromLocalFile(f.makeFile("foto.png", 10))};
    f.screen->files()->_dropFiles(urls);
    QCOMPARE(f.message(), QStringLiteral("Bu dosya türü eklenemez: program.xyz, uzantısız"));
    QTRY_COMPARE(f.fileNames(), QStringList({"rapor.PDF", "foto.png"}));

    // Nothing that the dialog would offer: nothing is taken, the earlier choice stays.
    f.screen->files()->_dropFiles({QUrl::fromLocalFile(f.makeFile("betik.xyz", 10))});
    // The third message: the first refusal and the choice of the two good files came before it.
    QCOMPARE(f.message(3), QStringLiteral("Bu dosya türü eklenemez: betik.xyz"));
    QCOMPARE(f.fileNames(), QStringList({"rapor.PDF", "foto.png"}));
}

// Covers three ways a choice can end without files: one that can't be read, a dialog that fails,
// and a cancelled one. The first two share a message, the last shows none, and all of them leave
// the earlier choice alone.
void TestCreateNote::unreadableFileIsTheDialogsFailure()
{
    CreateFixture f;
    f.pick({f.makeFile("iyi.txt", 3)});
    // One missing file fails the choice as a whole: iki.txt could be read but is not taken either.
    f.pick({f.makeFile("iki.txt", 3), f.files.filePath("olmayan.txt")});
    QCOMPARE(f.t.messageTexts().last(),
             QStringLiteral(
                 "⚠️ Dosya seçme hatası!\n\nLütfen tekrar deneyin veya farklı dosyalar seçin."));
    QCOMPARE(f.t.messages.requested().last().color, palette::warning);
    QCOMPARE(f.fileNames(), QStringList{"iyi.txt"});

    f.t.desktop.pickError = QStringLiteral("no portal");
    f.pick({});
    // Index 0 is the success of the first choice and index 1 the failure on the missing file, so
    // the dialog's own error has to give that same text.
    QCOMPARE(f.t.messageTexts().last(), f.t.messageTexts().at(1));
    QCOMPARE(f.fileNames(), QStringList{"iyi.txt"});

    // Cancelled: nothing happens.
    f.t.desktop.pickError.clear();
    const qsizetype shown = f.t.messageTexts().size();
    f.t.desktop.filesToPick.clear();
    f.screen->files()->_pickFiles();
    // Three calls of pick() came before, so this is the fourth dialog. pick() itself is no use
    // here, since it waits for a message that a cancelled choice never shows.
    QTRY_COMPARE(f.t.desktop.fileDialogsOpened, 4);
    // Leaves time for a message that should not come, so that the count below means something.
    QTest::qWait(50);
    QCOMPARE(f.t.messageTexts().size(), shown);
    QCOMPARE(f.t.service.requestCount(), 0);
}

void TestCreateNote::chosenFilesAreReadOffTheInterfaceThread()
{
    CreateFixture f;
    const QString path = f.makeFile("büyük.bin", 2 * MB);
    {
        // Lives in a block of its own: the reading can't finish until the gate is destroyed at the
        // closing brace, and the checks after it need the worker running again.
        WorkerGate gate;
        f.t.desktop.filesToPick = {path};
        f.screen->files()->_pickFiles();
        // The window's loop keeps running while the worker is held: the screen says it is reading.
        QTRY_VERIFY(f.screen->files()->isReading());
        QTest::qWait(50);
        QVERIFY(f.screen->files()->selectedFiles().isEmpty());
        f.screen->files()->_pickFiles(); // no second reading meanwhile
        QTest::qWait(50);
        // Still one: a press while files are being read is dropped before a dialog opens, so two
        // readings can't compete for the list.
        QCOMPARE(f.t.desktop.fileDialogsOpened, 1);
    }
    QTRY_COMPARE(f.fileNames(), QStringList{"büyük.bin"});
    QVERIFY(!f.screen->files()->isReading());
}

// A save pressed during the reading depends on how the reading ends, so there is one row for each
// end: 2 MB within the default limit of 10 MB, and 11 MB over it.
void TestCreateNote::savedWhileFilesAreReadWaitsForThem_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("read, then uploaded with the note")
        << 2 * MB << QStringList{"1 dosya seçildi", "1 dosya yüklendi!", "Not başarıyla oluşturuldu!"};
    // The file is refused, and the waiting save is given up with it. Sending the note anyway would
    // create it without the file the user meant to attach.
    QTest::newRow("refused by the limits: the note waits for another choice")
        << 11 * MB << QStringList{"büyük.bin dosyası 10MB limitini aşıyor!"};
}

void TestCreateNote::savedWhileFilesAreReadWaitsForThem()
{
    QFETCH(qint64, size);
    QFETCH(QStringList, messages);
    CreateFixture f;
    f.t.service.on("POST", notesPath, FakeAnswer::json(200, createdAnswer));
    f.t.service.on("POST", notesPath + "/42/attachments",
                   FakeAnswer::json(200, R"({"success":true,"data":{"count":1}})"));
    f.screen->setBodyText(QStringLiteral("gövde"));
    {
        WorkerGate gate;
        f.t.desktop.filesToPick = {f.makeFile(QStringLiteral("büyük.bin"), size)};
        f.screen->files()->_pickFiles();
        QTRY_VERIFY(f.screen->files()->isReading());
        f.screen->_createNote();
        // Nothing is sent while the files are being read, though the creation is under way from the
        // press on; the save control says it is busy.
        QVERIFY(f.screen->isBusy());
        // The ledger counts the creation from the press on while the service has seen nothing.
        // Together the two numbers show that it is waiting and not lost.
        QCOMPARE(f.t.http.ledger().underWay(), 1);
        QCOMPARE(f.t.service.requestCount(), 0);
        f.screen->_createNote(); // pressed again: still one note
    }
    QTRY_COMPARE(f.t.messageTexts(), messages);
    // The order of the two tests matters: after a success the screen has left the navigator and
    // must not be touched, and || stops before reading it when the depth is 0.
    QTRY_VERIFY(f.t.navigator.depth() == 0 || !f.screen->isBusy());
    const QList<RecordedRequest> sent = f.t.service.requests();
    // The refused row ends here: no request, and the screen still open with its text, ready for
    // another choice.
    if (size > 10 * MB) {
        QCOMPARE(sent.size(), 0);
        QCOMPARE(f.t.navigator.top(), f.screen);
        QCOMPARE(f.screen->bodyText(), QStringLiteral("gövde"));
        return;
    }
    QTRY_COMPARE(f.t.navigator.depth(), 0);
    QCOMPARE(sent.size(), 2);
    // The note goes first, because the path of the upload needs the id from its answer.
    QCOMPARE(sent.at(0).path, notesPath);
    QCOMPARE(sent.at(1).path, notesPath + "/42/attachments");
    QVERIFY(sent.at(1).body.contains(R"(filename="büyük.bin")"));
    // More than the file's own 2 MB, since the multipart headers and boundaries come on top.
    QVERIFY(sent.at(1).body.size() > 2 * MB);
}

// Compares the JSON as bytes, so the order of the keys, the missing spaces and the escaping all
// count. The category column is the index given to _selectCategory, not the id that is sent.
void TestCreateNote::createBodyByteForByte_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QStringList>("tags");
    QTest::addColumn<int>("category");
    QTest::addColumn<QByteArray>("sent");
    // With no category chosen the key is still there, with null as its value, and the list of tags
    // is sent empty.
    QTest::newRow("body only") << "gövde" << QStringList{} << -1
                               << QByteArray(
                                      R"({"title":"","content":"gövde","tags":[],"category_id":null})");
    // Nothing is trimmed on the way out: the spaces around the body and the tag are sent as typed.
    // In the raw literal the \n and \" are the JSON escapes, two characters each, while in the
    // typed text they are one newline and one quote. Index 1 goes out as id 2.
    QTest::newRow("tags and a category")
        << "  iki satır\nikinci \"tırnak\"  " << QStringList{"proje", " boşluklu "} << 1
        << QByteArray(
               R"({"title":"","content":"  iki satır\nikinci \"tırnak\"  ","tags":["proje"," boşluklu "],"category_id":2})");
    QTest::newRow("markup as typed")
        << "<b>kalın</b> & ünlü" << QStringList{"a"} << 0
        << QByteArray(R"({"title":"","content":"<b>kalın</b> & ünlü","tags":["a"],"category_id":1})");
}

void TestCreateNote::createBodyByteForByte()
{
    QFETCH(QString, body);
    QFETCH(QStringList, tags);
    QFETCH(int, category);
    QFETCH(QByteArray, sent);
    CreateFixture f;
    // The late answer keeps the creation under way while the busy state is looked at.
    f.t.service.on("POST", notesPath, FakeAnswer::json(200, createdAnswer).after(100));
    f.screen->setBodyText(body);
    for (const QString& tag : tags)
        f.screen->_addTag(tag);
    f.screen->_selectCategory(category);
    f.screen->_createNote();
    QVERIFY(f.screen->isBusy());
    QVERIFY(!f.screen->canUseAi());
    // The fixture pushes a single screen, so a depth of 0 means that the creation has closed it.
    QTRY_COMPARE(f.t.navigator.depth(), 0);
    const RecordedRequest request = f.t.service.lastRequest();
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.path, notesPath);
    QCOMPARE(request.body, sent);
    QCOMPARE(request.header("Content-Type"), QByteArray("application/json; charset=utf-8"));
    QCOMPARE(request.header("Cookie"), QByteArray("PHPSESSID=abc-1,2"));
    QCOMPARE(f.t.service.requestCount(), 1); // no files, no upload
    QCOMPARE(f.t.messageTexts(), QStringList{"Not başarıyla oluşturuldu!"});
    QCOMPARE(f.t.messages.requested().first().color, palette::success);
    QVERIFY(!f.t.messages.requested().first().floating);
}

void TestCreateNote::emptyBodyIsNotSent()
{
    CreateFixture f;
    // A tag on its own does not make a note: the body is the part that has to be there.
    f.screen->_addTag(QStringLiteral("etiket"));
    f.screen->_createNote();
    QCOMPARE(f.message(), QStringLiteral("İçerik gerekli!"));
    QCOMPARE(f.t.messages.requested().first().color, palette::error);
    QVERIFY(!f.screen->isBusy());
    // Gives a request that should not exist the time to arrive before the count is read.
    QTest::qWait(50);
    QCOMPARE(f.t.service.requestCount(), 0);
    QCOMPARE(f.t.navigator.top(), f.screen);
}

// Rows pair an answer of the create request with its message. A "*" stands for an ending that is
// not fixed here, because it comes from what went wrong underneath.
void TestCreateNote::createFailuresKeepTheScreen_data()
{
    QTest::addColumn<FakeAnswer>("answer");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QColor>("color");
    QTest::newRow("refused with a message")
        << FakeAnswer::json(200, R"({"success":false,"message":"Kayıt reddedildi"})") << "Kayıt reddedildi"
        << palette::error;
    QTest::newRow("refused without a message")
        << FakeAnswer::json(200, R"({"success":false})") << "Not oluşturulamadı" << palette::error;
    // The colour follows from the words of the message, not from the status: "limit" turns this
    // ordinary refusal into a warning, while "Kayıt reddedildi" above stays an error.
    QTest::newRow("refused with a limit")
        << FakeAnswer::json(200, R"({"success":false,"message":"Not limiti doldu"})") << "Not limiti doldu"
        << palette::warning;
    QTest::newRow("403 with a message")
        << FakeAnswer::json(403,
                            R"({"success":false,"message":"Ücretsiz planda en çok 50 not: limit doldu"})")
        << "Ücretsiz planda en çok 50 not: limit doldu" << palette::warning;
    // A 403 is taken as a limit of the plan. The service's own message is shown if there is one;
    // readable JSON without a message gives this text, and a body that can't be read, or a message
    // that is not a string, gives the other one below.
    QTest::newRow("403 without a message")
        << FakeAnswer::json(403, R"({"success":false})") << "Not limitiniz aşıldı. Premium plana geçin."
        << palette::warning;
    QTest::newRow("403 unreadable") << FakeAnswer::text(403, "Forbidden", "text/html")
                                    << "Not limitiniz aşıldı. Daha fazla not oluşturamazsınız."
                                    << palette::warning;
    QTest::newRow("403 with a message of another kind")
        << FakeAnswer::json(403, R"({"message":403})")
        << "Not limitiniz aşıldı. Daha fazla not oluşturamazsınız." << palette::warning;
    // The status is looked at before the body, so "success":true does not turn a 500 into a
    // created note.
    QTest::newRow("status 500") << FakeAnswer::json(500, R"({"success":true})") << "Bağlantı hatası: 500"
                                << palette::error;
    QTest::newRow("not JSON") << FakeAnswer::text(200, "<html>", "text/html") << "Hata: *" << palette::error;
    // The text "true" is not the boolean: a value of another kind counts as a broken answer,
    // neither a success nor a plain refusal.
    QTest::newRow("success of another kind")
        << FakeAnswer::json(200, R"({"success":"true"})") << "Hata: *" << palette::error;
    QTest::newRow("message of another kind")
        << FakeAnswer::json(200, R"({"success":false,"message":[1]})") << "Hata: *" << palette::error;
    QTest::newRow("cut short") << FakeAnswer::cutShort(200, R"({"success":tr)") << "Hata: *"
                               << palette::error;
    QTest::newRow("dropped connection") << FakeAnswer::dropped() << "Hata: *" << palette::error;
}

void TestCreateNote::createFailuresKeepTheScreen()
{
    QFETCH(FakeAnswer, answer);
    QFETCH(QString, message);
    QFETCH(QColor, color);
    CreateFixture f;
    f.t.service.on("POST", notesPath, answer);
    // A second copy of the request would create the note: one press, one note.
    f.t.service.on("POST", notesPath, FakeAnswer::json(200, createdAnswer));
    // The chosen file gives the first message, so the failure looked for below is the second. It
    // also shows that a failed creation never goes on to the upload.
    f.pick({f.makeFile("ek.txt", 10)});
    f.screen->setBodyText(QStringLiteral("gövde"));
    f.screen->_addTag(QStringLiteral("etiket"));
    f.screen->_selectCategory(0);
    f.screen->_createNote();
    QVERIFY2(matchesMessage(f.message(2), message), qPrintable(f.t.messageTexts().join('|')));
    QCOMPARE(f.t.service.requestCount("POST", notesPath), 1);
    QCOMPARE(f.t.messages.requested().at(1).color, color);
    QVERIFY(!message.startsWith(QLatin1String("Hata")) ||
            !f.t.messageTexts().at(1).contains(QLatin1String("tr)")));
    // Both flags have to fall after a failure, or the user could not press save again.
    QVERIFY(!f.screen->isBusy());
    QVERIFY(!f.screen->files()->isUploading());
    QCOMPARE(f.t.navigator.top(), f.screen);
    // All that was entered has to survive for another try: the body, the tags, the category and
    // the chosen files.
    QCOMPARE(f.screen->bodyText(), QStringLiteral("gövde"));
    QCOMPARE(f.screen->selectedTags(), QStringList{"etiket"});
    QCOMPARE(f.screen->selectedCategoryIndex(), 0);
    QCOMPARE(f.fileNames(), QStringList{"ek.txt"});
    // Nothing uploaded. (The network layer itself sends a request again on a connection dropped
    // before any answer.)
    for (const RecordedRequest& request : f.t.service.requests())
        QCOMPARE(request.path, notesPath);
}

// The upload sends the cookie as it is and, if there is a PHPSESSID value in it, repeats that
// value in a Session-ID header. The rows vary where the value stands and whether there is one.
void TestCreateNote::uploadCarriesEveryFileInOneRequest_data()
{
    QTest::addColumn<QString>("cookie");
    QTest::addColumn<QByteArray>("sessionId");
    QTest::newRow("PHPSESSID cookie") << "PHPSESSID=ab,c-9Z" << QByteArray("ab,c-9Z");
    // The name is found after another cookie too, and the value ends at the next semicolon:
    // "q1w2", without the path behind it.
    QTest::newRow("PHPSESSID with more after it") << "x=1; PHPSESSID=q1w2;path=/" << QByteArray("q1w2");
    QTest::newRow("a bare token") << "c3VwZXJ0b2tlbg" << QByteArray();
    // A name with nothing behind it is treated like a cookie without a session: the header is left
    // out, not sent empty.
    QTest::newRow("PHPSESSID without a value") << "PHPSESSID=;" << QByteArray();
}

void TestCreateNote::uploadCarriesEveryFileInOneRequest()
{
    QFETCH(QString, cookie);
    QFETCH(QByteArray, sessionId);
    CreateFixture f(FakeAnswer::json(500, "{}"), cookie);
    f.t.service.on("POST", notesPath, FakeAnswer::json(200, createdAnswer));
    // Held back so that the uploading state lasts long enough for the test to see it.
    f.t.service.on("POST", notesPath + "/42/attachments",
                   FakeAnswer::json(200, R"({"success":true,"data":{"count":2}})").after(200));
    f.pick({f.makeFile("bir.pdf", -1, "birinci içerik"), f.makeFile("iki.png", -1, "ikinci içerik")});
    QList<QPair<double, double>> progress;
    // Both numbers are read while the signal is being sent, because the screen has closed by the
    // time they are compared.
    connect(f.screen->files(), &NoteFileChoice::uploadProgressChanged, this, [&] {
        progress.append({f.screen->files()->uploadSent(), f.screen->files()->uploadTotal()});
    });
    f.screen->setBodyText(QStringLiteral("gövde"));
    f.screen->_createNote();
    QTRY_VERIFY(f.screen->files()->isUploading());
    QVERIFY(f.screen->isBusy());
    QTRY_COMPARE(f.t.navigator.depth(), 0);
    QCOMPARE(f.t.service.requestCount(), 2);
    const RecordedRequest upload = f.t.service.lastRequest();
    QCOMPARE(upload.method, QByteArray("POST"));
    QCOMPARE(upload.path, notesPath + "/42/attachments");
    QCOMPARE(upload.header("Cookie"), cookie.toUtf8());
    // header() gives an empty value for a header that was not sent, so hasHeader() is needed to
    // tell a missing one from an empty one.
    QCOMPARE(upload.hasHeader("Session-ID"), !sessionId.isEmpty());
    QCOMPARE(upload.header("Session-ID"), sessionId);
    QVERIFY(upload.header("Content-Type").startsWith("multipart/form-data; boundary="));
    // Both parts use the field name attachments[], so they are told apart by their file names. The
    // positions below show that the second part starts after the first file's content and comes
    // before its own.
    const QByteArray first = R"(Content-Disposition: form-data; name="attachments[]"; filename="bir.pdf")";
    const QByteArray second = R"(Content-Disposition: form-data; name="attachments[]"; filename="iki.png")";
    QVERIFY(upload.body.indexOf(first) >= 0);
    QVERIFY(upload.body.indexOf(second) > upload.body.indexOf("birinci içerik"));
    QVERIFY(upload.body.indexOf("ikinci içerik") > upload.body.indexOf(second));
    // Sent as plain bytes whatever the extension says: a pdf and a png get the same type.
    QCOMPARE(upload.body.count("Content-Type: application/octet-stream"), 2);
    QCOMPARE(upload.body.count("Content-Disposition"), 2);
    // The bytes sent were told as they went, up to the whole body.
    QVERIFY(!progress.isEmpty());
    QCOMPARE(progress.last().first, progress.last().second);
    // The total is that of the whole multipart body, headers and boundaries included, and not the
    // sum of the file sizes.
    QCOMPARE(progress.last().second, double(upload.body.size()));
    QCOMPARE(f.t.messageTexts(),
             QStringList({"2 dosya seçildi", "2 dosya yüklendi!", "Not başarıyla oluşturuldu!"}));
    QCOMPARE(f.t.messages.requested().at(1).color, palette::success);
}

// By the time the upload answers, the note already exists. So each outcome, good or bad, gives its
// own message and then the creation goes on to its usual end: its success message and the return
// to the home.
void TestCreateNote::uploadOutcomesThenTheCreationOnTheHome_data()
{
    QTest::addColumn<FakeAnswer>("answer");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QColor>("color");
    QTest::newRow("status 500") << FakeAnswer::json(500, "{}") << "Dosya yükleme başarısız: 500"
                                << palette::error;
    QTest::newRow("refused") << FakeAnswer::json(200, R"({"success":false,"message":"Kota dolu"})")
                             << "Dosya yükleme hatası: Kota dolu" << palette::error;
    // The same kind of refusal as the row above, but "limit" in the service's text makes it a
    // warning.
    QTest::newRow("refused for a limit")
        << FakeAnswer::json(200, R"({"success":false,"message":"Depolama limiti aşıldı"})")
        << "Dosya yükleme hatası: Depolama limiti aşıldı" << palette::warning;
    QTest::newRow("not JSON") << FakeAnswer::text(200, "<html>", "text/html") << "Dosya yükleme hatası: *"
                              << palette::error;
    // A count alone does not make a success: without the "success" field the answer is treated as
    // broken.
    QTest::newRow("success missing") << FakeAnswer::json(200, R"({"data":{"count":1}})")
                                     << "Dosya yükleme hatası: *" << palette::error;
    QTest::newRow("dropped") << FakeAnswer::dropped() << "Dosya yükleme hatası: *" << palette::error;
    // The body is read as UTF-8 in spite of the header. Read as iso-8859-1, the two bytes of "ç"
    // would turn into two wrong letters.
    QTest::newRow("UTF-8 whatever the charset says")
        << FakeAnswer::text(200, R"({"success":false,"message":"Dosya çok büyük"})",
                            "application/json; charset=iso-8859-1")
        << "Dosya yükleme hatası: Dosya çok büyük" << palette::error;
    // The count goes into the message as it comes, without being checked for a number, so the text
    // "iki" is shown.
    QTest::newRow("count as given") << FakeAnswer::json(200, R"({"success":true,"data":{"count":"iki"}})")
                                    << "iki dosya yüklendi!" << palette::success;
}

void TestCreateNote::uploadOutcomesThenTheCreationOnTheHome()
{
    QFETCH(FakeAnswer, answer);
    QFETCH(QString, message);
    QFETCH(QColor, color);
    TestContext t;
    const auto [home, screen] = openCreationFromHome(t);
    QVERIFY(screen);
    QTemporaryDir dir;
    QFile file(dir.filePath("ek.txt"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("ek");
    // Closed before it is chosen, so that its bytes are on disk when the screen reads it.
    file.close();
    t.desktop.filesToPick = {file.fileName()};
    screen->files()->_pickFiles();
    QTRY_COMPARE(screen->files()->selectedFiles().size(), 1);
    t.service.on("POST", notesPath, FakeAnswer::json(200, createdAnswer));
    t.service.on("POST", notesPath + "/42/attachments", answer);
    screen->setBodyText(QStringLiteral("gövde"));
    screen->_createNote();
    QTRY_COMPARE(t.navigator.top(), home);
    const QList<Message> shown = t.messages.requested();
    // One message each for the choice, the upload and the creation, in that order; the indexes
    // below depend on it.
    QCOMPARE(shown.size(), 3);
    QVERIFY2(matchesMessage(shown.at(1).text, message), qPrintable(shown.at(1).text));
    QCOMPARE(shown.at(1).color, color);
    QCOMPARE(shown.at(2).text, QStringLiteral("Not başarıyla oluşturuldu!"));
    // The home asks for page 1 again.
    QTRY_COMPARE(t.service.lastRequest().path, notesPath);
    QCOMPARE(t.service.lastRequest().rawQuery, QByteArray("page=1"));
}

void TestCreateNote::homePlusOpensCreationAndReloadsOnClose_data()
{
    QTest::addColumn<bool>("createFirst");
    QTest::newRow("back without saving") << false;
    QTest::newRow("after a creation") << true;
}

// The home hands its categories and popular tags to the creation screen and reloads its list once
// that screen is closed, whether or not a note was made.
void TestCreateNote::homePlusOpensCreationAndReloadsOnClose()
{
    QFETCH(bool, createFirst);
    TestContext t;
    t.service.on("GET", notesPath, FakeAnswer::json(200, R"({"success":true,"data":{"notes":[]}})"));
    t.service.on("GET", TestContext::api("/demo/categories"),
                 FakeAnswer::json(200, R"({"success":true,"data":{"categories":[
        {"id":3,"name":"Okul","color":"#06b6d4","created_at":"x"}]}})"));
    t.service.on("GET", TestContext::api("/tags/popular"),
                 FakeAnswer::json(200, R"({"success":true,"data":{"tags":[{"name":"ödev","count":2}]}})"));
    auto* home = new HomeScreen(t.context(), QStringLiteral("PHPSESSID=abc"), QStringLiteral("ayse"));
    home->setWelcomeDelayForTesting(600000);
    t.navigator.push(home);
    // Both lists are passed on as creation opens, so they have to be there before the "+" is
    // pressed.
    QTRY_VERIFY(!home->categories().isEmpty() && !home->popularTags().isEmpty());
    QTest::qWait(100);
    home->_openCreateNote();
    auto* screen = qobject_cast<CreateNoteScreen*>(t.navigator.top());
    QVERIFY(screen);
    QCOMPARE(screen->categories().first().name(), QStringLiteral("Okul"));
    QCOMPARE(screen->popularTagChips(), QVariantList{"ödev (2)"});
    // Waited for and then cleared, so the plan request does not count in the total at the end.
    QTRY_COMPARE(t.service.lastRequest().path, profilePath);
    t.service.clearRequests();
    if (createFirst) {
        t.service.on("POST", notesPath, FakeAnswer::json(200, createdAnswer));
        screen->setBodyText(QStringLiteral("yeni"));
        screen->_createNote();
    } else {
        screen->requestClose();
    }
    QTRY_COMPARE(t.navigator.top(), home);
    QTRY_COMPARE(t.service.lastRequest().rawQuery, QByteArray("page=1"));
    QCOMPARE(t.service.lastRequest().path, notesPath);
    // After a creation there are two, the POST and the home's reload; going back without saving
    // leaves just the reload. No file was chosen, so there is no upload.
    QCOMPARE(t.service.requestCount(), createFirst ? 2 : 1);
}

// Closing the screen must not cut off a note that is already on its way. The request has to live
// on without the screen, and the home must wait for it, or its reloaded list would lack the new
// note.
void TestCreateNote::creationSentBeforeClosingStillCompletes()
{
    TestContext t;
    const auto [home, screen] = openCreationFromHome(t);
    QVERIFY(screen);
    // Leaves 300 ms in which the screen can be closed while the POST is still unanswered.
    t.service.on("POST", notesPath, FakeAnswer::json(200, createdAnswer).after(300));
    screen->setBodyText(QStringLiteral("yarıda"));
    screen->_createNote();
    // The request must have reached the service before the screen closes; otherwise this would
    // test a creation that was never sent.
    QTRY_COMPARE(t.service.requestCount(), 1);
    screen->requestClose();
    // Compared at once and not retried: closing does not wait for the answer.
    QCOMPARE(t.navigator.top(), home);
    // The list is asked for only once the note exists; the closed screen shows nothing.
    QTRY_COMPARE(t.service.requestCount(), 2);
    QCOMPARE(t.service.lastRequest().rawQuery, QByteArray("page=1"));
    // Back to 0, so the creation was entered as finished even though its screen had gone.
    QCOMPARE(t.http.ledger().underWay(), 0);
    QVERIFY(t.messageTexts().isEmpty());
}

} // namespace tst_createnote

// The class with Q_OBJECT is declared in this .cpp, so the moc output has to be included here at
// the end, after the declaration it refers to.
VELMOR_TEST_MAIN(tst_createnote::TestCreateNote)
#include "tst_createnote.moc"
