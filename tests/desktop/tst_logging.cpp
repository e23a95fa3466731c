// Diagnostics go through the program's categories: the console lines read as they always did,
// without a category name before them, and QT_LOGGING_RULES silences a category at a level.
#include "TestContext.h"
#include "TestMain.h"
#include "base/Logging.h"
#include "screens/account/LoginScreen.h"

#include <QtTest>

// The test's own names, apart from those of the tests compiled beside it.
namespace tst_logging {

// This category lies outside the "velmor." names, so its lines are expected to keep their category
// name. It is also what categoryNamed falls back to.
Q_LOGGING_CATEGORY(lcElsewhere, "elsewhere.area")
} // namespace tst_logging

// QtMsgType travels through the data table as a QVariant, which needs this declaration. The macro
// specialises a Qt template and so must stand at global scope, which is why the namespace is
// closed before it and opened again after it.
Q_DECLARE_METATYPE(QtMsgType)

namespace tst_logging {

namespace {

// The rules this test starts with (see initMain).
const char* const rules = "velmor.api.warning=false;velmor.notes.debug=false";

struct Line {
    QString category;
    QString formatted;
};

// The one list that record appends to and the tests read and clear, handed out by reference. It is
// built at the first call, so a message can be recorded however early it comes.
QList<Line>& lines()
{
    static QList<Line> recorded;
    return recorded;
}

// The handler that was in place before record, kept so that record can pass each line on to it.
QtMessageHandler g_testHandler = nullptr;

// Stands where Qt's own handler would write: records the line as the message pattern formats it.
void record(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    // qFormatLogMessage applies the message pattern in force at this moment, so a changed pattern
    // shows up in the recorded text.
    lines().append({QString::fromLatin1(context.category), qFormatLogMessage(type, context, text)});
    if (g_testHandler)
        g_testHandler(type, context, text);
}

using CategoryFunction = const QLoggingCategory& (*)();

const QList<CategoryFunction>& ownCategories()
{
    static const QList<CategoryFunction> list{lcApp,     lcApi,           lcPrefs, lcAccount, lcNotes,
                                              lcArchive, lcNotifications, lcPlans, lcProfile};
    return list;
}

// An unknown name yields lcElsewhere instead of failing, so the caller has to compare the name of
// what it got.
const QLoggingCategory& categoryNamed(const QString& name)
{
    for (CategoryFunction category : ownCategories()) {
        if (QLatin1String(category().categoryName()) == name)
            return category();
    }
    return lcElsewhere();
}

} // namespace

class TestLogging : public QObject {
    Q_OBJECT
public:
    // Read once, when the application starts.
    static void initMain()
    {
        qputenv("QT_LOGGING_RULES", rules);
        // A pattern from the environment takes precedence over one set in code and would change
        // each recorded line.
        qunsetenv("QT_MESSAGE_PATTERN");
    }

private slots:
    void initTestCase();
    // Qt Test calls this before each data row as well as each plain test, so a row sees only its
    // own lines.
    void init() { lines().clear(); }
    void everyAreaIsOnByDefault();
    void linesReadAsPlainText_data();
    void linesReadAsPlainText();
    void aScreenFailureReadsAsBefore();
};

void TestLogging::initTestCase()
{
    // record goes in before installConsoleHandler runs, so the tests judge what still reaches
    // record after that call.
    g_testHandler = qInstallMessageHandler(record);
    logging::installConsoleHandler();
}

void TestLogging::everyAreaIsOnByDefault()
{
    QSet<QString> names;
    for (CategoryFunction category : ownCategories()) {
        const QString name = QLatin1String(category().categoryName());
        QVERIFY2(name.startsWith(QLatin1String("velmor.")), qPrintable(name));
        names.insert(name);
        // Lines that were plain qDebug lines stay visible unless a rule says otherwise.
        const bool ruled = QLatin1String(rules).contains(name);
        // An area named in the rules is excused from both the warning and the debug check. Info is
        // asked of each area, since neither rule touches that level.
        QVERIFY2(category().isWarningEnabled() || ruled, qPrintable(name));
        QVERIFY2(category().isDebugEnabled() || ruled, qPrintable(name));
        QVERIFY2(category().isInfoEnabled(), qPrintable(name));
    }
    // The set drops duplicates, so equal sizes mean that no two areas share a name.
    QCOMPARE(names.size(), ownCategories().size());
}

void TestLogging::linesReadAsPlainText_data()
{
    QTest::addColumn<QString>("category");
    QTest::addColumn<QtMsgType>("level");
    // Empty when the rules silence it.
    QTest::addColumn<QString>("expected");

    const QString text = QStringLiteral("Error loading notes: bağlantı koptu");
    QTest::newRow("notes, debug silenced") << "velmor.notes" << QtDebugMsg << QString();
    QTest::newRow("notes, warning") << "velmor.notes" << QtWarningMsg << text;
    QTest::newRow("api, warning silenced") << "velmor.api" << QtWarningMsg << QString();
    QTest::newRow("api, debug") << "velmor.api" << QtDebugMsg << text;
    QTest::newRow("account, debug") << "velmor.account" << QtDebugMsg << text;
    QTest::newRow("prefs, warning") << "velmor.prefs" << QtWarningMsg << text;
    QTest::newRow("app, info") << "velmor.app" << QtInfoMsg << text;
    // Another library's category keeps its name before its lines.
    QTest::newRow("another category") << "elsewhere.area" << QtWarningMsg << "elsewhere.area: " + text;
}

void TestLogging::linesReadAsPlainText()
{
    QFETCH(QString, category);
    QFETCH(QtMsgType, level);
    QFETCH(QString, expected);

    const QLoggingCategory& target = categoryNamed(category);
    // Catches a row whose category is neither in ownCategories nor the fallback, which would
    // otherwise log to the wrong category.
    QCOMPARE(QLatin1String(target.categoryName()), category);
    const QString text = QStringLiteral("bağlantı koptu");
    // The qC macros write nothing when the level is off. QDebug puts a space between the two parts
    // and noquote leaves out the quotation marks, which gives "Error loading notes: bağlantı
    // koptu" as in the table.
    switch (level) {
    case QtDebugMsg:
        qCDebug(target).noquote() << "Error loading notes:" << text;
        break;
    case QtInfoMsg:
        qCInfo(target).noquote() << "Error loading notes:" << text;
        break;
    default:
        qCWarning(target).noquote() << "Error loading notes:" << text;
        break;
    }
    if (expected.isEmpty()) {
        QVERIFY(lines().isEmpty());
        return;
    }
    QCOMPARE(lines().size(), 1);
    QCOMPARE(lines().first().formatted, expected);
}

void TestLogging::aScreenFailureReadsAsBefore()
{
    TestContext t;
    t.service.on("POST", TestContext::api("/auth/login"), FakeAnswer::dropped());
    auto* login = new LoginScreen(t.context());
    t.navigator.push(login);
    login->setUsername(QStringLiteral("ayse"));
    login->setPassword(QStringLiteral("gizli-şifre-1"));
    login->_login();
    // The request runs in the event loop, so the test waits for both its end and a first recorded
    // line.
    QTRY_VERIFY_WITH_TIMEOUT(!login->isLoading() && !lines().isEmpty(), 15000);
    QStringList formatted;
    for (const Line& line : lines())
        formatted.append(line.formatted);
    const QString written = formatted.join(u'\n');
    // filter matches the text anywhere in a line, so a line with something before it is still
    // found here and then fails the startsWith check below.
    const QStringList failures = formatted.filter(QStringLiteral("Login request failed:"));
    QCOMPARE(failures.size(), 1);
    QVERIFY2(failures.first().startsWith(QLatin1String("Login request failed: ")), qPrintable(written));
    QVERIFY2(!written.contains(QLatin1String("velmor.")), qPrintable(written));
    QVERIFY(!written.contains(QLatin1String("gizli-şifre-1")));
}

} // namespace tst_logging

VELMOR_TEST_GUILESS_MAIN(tst_logging::TestLogging)

#include "tst_logging.moc"
