// The command lines of velmor and velmor-service: what each parses to, and what the programs print
// and return for the cases that stop them before they run.
#include "BuildOutputs.h"
#include "TestMain.h"
#include "app/AppIdentity.h"
#include "app/CommandLine.h"
#include "cli/CommandLine.h"

#include <QProcess>
#include <QtTest>

// The test's own names, apart from those of the tests compiled beside it.
namespace tst_commandline {

using Action = CommandLine::Action;
using ServiceCommandLine = velmor::service::CommandLine;
using ServiceAction = ServiceCommandLine::Action;

} // namespace tst_commandline

// Qt Test keeps each table cell in a QVariant, so both enums must be known to the meta-type system
// before addColumn and QFETCH use them. The macro specialises a Qt template and has to stand at
// global scope, which is why the namespace is closed above and reopened below.
Q_DECLARE_METATYPE(CommandLine::Action)
Q_DECLARE_METATYPE(velmor::service::CommandLine::Action)

namespace tst_commandline {

// Qt Test pairs a slot with the slot of the same name ending in _data and runs it once for each
// row of that table. The two option tests call the parsers inside this process;
// programsStopWithTheirAnswer starts the built executables and looks at their exit code and
// output.
class TestCommandLine : public QObject {
    Q_OBJECT
private slots:
    void clientOptions_data();
    void clientOptions();
    void serviceOptions_data();
    void serviceOptions();
    // Has no table: the user name and the note count are not among the columns of serviceOptions,
    // so the accepted form of seed-notes is checked here and its refused forms there.
    void serviceSeedNotes();
    void programsStopWithTheirAnswer_data();
    void programsStopWithTheirAnswer();
};

// Values are streamed in the order of the columns, with the exact type of each column. The server,
// certificate and address columns are compared for Run rows only; in the other rows they are left
// empty even where the arguments carry a value.
void TestCommandLine::clientOptions_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<Action>("action");
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("caCertificate");
    QTest::addColumn<QString>("bitcoinAddress");
    // Run: nothing; otherwise a part of the printed text.
    QTest::addColumn<QString>("text");

    const QString origin = QStringLiteral("https://127.0.0.1:8443");
    QTest::newRow("nothing") << QStringList{} << Action::Run << QString() << QString() << QString()
                             << QString();
    QTest::newRow("every option") << QStringList{"--server",          origin, "--ca-cert", "/d/ca.pem",
                                                 "--bitcoin-address", "bc1q"}
                                  << Action::Run << origin << "/d/ca.pem"
                                  << "bc1q" << QString();
    // The relative file name is expected back as typed, so the parser must not turn it into an
    // absolute path.
    QTest::newRow("values after =") << QStringList{"--server=https://notes.example.org", "--ca-cert=ca.pem"}
                                    << Action::Run << "https://notes.example.org"
                                    << "ca.pem" << QString() << QString();
    // As without the option: the environment or the built-in origin decides.
    QTest::newRow("empty server") << QStringList{"--server", ""} << Action::Run << QString() << QString()
                                  << QString() << QString();
    QTest::newRow("help") << QStringList{"--help"} << Action::ShowHelp << QString() << QString() << QString()
                          << "--server <URL>";
    // Named as the program is, not as the process was started (a path, or the test's own name).
    QTest::newRow("help names the program") << QStringList{"--help"} << Action::ShowHelp << QString()
                                            << QString() << QString() << "Usage: velmor [options]\n";
    QTest::newRow("-h") << QStringList{"-h"} << Action::ShowHelp << QString() << QString() << QString()
                        << "--bitcoin-address <ADDRESS>";
    QTest::newRow("version") << QStringList{"--version"} << Action::ShowVersion << QString() << QString()
                             << QString() << "Velmor " + identity::version;
    // A request for the version wins over a valid option next to it. The server column is empty
    // although an origin is passed, because it is not compared for this action.
    QTest::newRow("-v beside options")
        << QStringList{"--server", origin, "-v"} << Action::ShowVersion << QString() << QString() << QString()
        << "Velmor " + identity::version;

    // Shared by the three rows below: a wrong scheme, a path after the host and a missing scheme
    // must all lead to the same explanation.
    const QString refusal = QStringLiteral("must be an https origin");
    QTest::newRow("http server") << QStringList{"--server", "http://127.0.0.1:8080"} << Action::Fail
                                 << QString() << QString() << QString() << refusal;
    QTest::newRow("server with a path") << QStringList{"--server", "https://x.org/api"} << Action::Fail
                                        << QString() << QString() << QString() << refusal;
    QTest::newRow("server without a scheme") << QStringList{"--server", "notes.example.org"} << Action::Fail
                                             << QString() << QString() << QString() << refusal;
    // The message names an unknown option without its dashes, while the one for a missing value
    // keeps them; the rows hold the exact wording.
    QTest::newRow("unknown option") << QStringList{"--servre", origin} << Action::Fail << QString()
                                    << QString() << QString() << "Unknown option 'servre'.";
    QTest::newRow("missing value") << QStringList{"--ca-cert"} << Action::Fail << QString() << QString()
                                   << QString() << "Missing value after '--ca-cert'.";
    // Unlike an empty --server, which counts as not given, an empty certificate name is an error.
    QTest::newRow("empty certificate file") << QStringList{"--ca-cert", ""} << Action::Fail << QString()
                                            << QString() << QString() << "--ca-cert needs a file name";
    QTest::newRow("stray argument") << QStringList{"notes.example.org"} << Action::Fail << QString()
                                    << QString() << QString() << "Unexpected argument 'notes.example.org'.";
    // Errors come before help: one unknown option turns the result into Fail even though --help is
    // present.
    QTest::newRow("bad option beside help") << QStringList{"--help", "--nope"} << Action::Fail << QString()
                                            << QString() << QString() << "Unknown option 'nope'.";
}

void TestCommandLine::clientOptions()
{
    QFETCH(QStringList, arguments);
    QFETCH(Action, action);
    QFETCH(QString, server);
    QFETCH(QString, caCertificate);
    QFETCH(QString, bitcoinAddress);
    QFETCH(QString, text);

    // The parser expects the program name as the first element, as in argv, so it is put before
    // the row's arguments. Without it the first real argument would take that place.
    const CommandLine parsed = parseCommandLine(QStringList{QStringLiteral("velmor")} + arguments);
    QCOMPARE(parsed.action, action);
    // An empty expected text is contained in any string, so this check says nothing for Run rows;
    // the isEmpty check below covers them.
    QVERIFY2(parsed.text.contains(text), qPrintable(parsed.text));
    if (action == Action::Run) {
        QCOMPARE(parsed.server, server);
        QCOMPARE(parsed.caCertificate, caCertificate);
        QCOMPARE(parsed.bitcoinAddress, bitcoinAddress);
        QVERIFY(parsed.text.isEmpty());
    }
    // The closing hint is common to all refusals and is checked here once, so the rows need to
    // hold only the part that differs. Using endsWith also rules out a line break after the hint.
    if (action == Action::Fail)
        QVERIFY2(parsed.text.endsWith(QLatin1String("Try 'velmor --help' for the options.")),
                 qPrintable(parsed.text));
}

// The columns from port to note are compared for Serve and DecidePayment rows only. For help,
// version and failures just the action and the text count, so the 8443 or 0 given there has no
// effect.
void TestCommandLine::serviceOptions_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<ServiceAction>("action");
    QTest::addColumn<int>("port");
    QTest::addColumn<bool>("seedDemo");
    QTest::addColumn<bool>("approve");
    QTest::addColumn<QString>("paymentId");
    QTest::addColumn<QString>("note");
    QTest::addColumn<QString>("text");

    // The operator + makes a new list, so the rows can extend this one without changing it for
    // those that follow.
    const QStringList data{"--data", "/srv/v"};
    QTest::newRow("serve") << data << ServiceAction::Serve << 8443 << false << false << QString() << QString()
                           << QString();
    // Zero is a valid port here, the lower end of the range named in the refusals below, and must
    // not be mistaken for a missing value.
    QTest::newRow("serve on any port with demo data")
        << data + QStringList{"--port", "0", "--seed-demo"} << ServiceAction::Serve << 0 << true << false
        << QString() << QString() << QString();
    QTest::newRow("values after =") << QStringList{"--port=9000", "--data=/srv/v"} << ServiceAction::Serve
                                    << 9000 << false << false << QString() << QString() << QString();
    // Approving and rejecting share one action and differ in the approve flag. The payment id is
    // kept as text, so "PAY-7" is as good as "12".
    QTest::newRow("approve") << data + QStringList{"approve-payment", "PAY-7"} << ServiceAction::DecidePayment
                             << 8443 << false << true << "PAY-7" << QString() << QString();
    QTest::newRow("reject with a note") << data + QStringList{"reject-payment", "12", "--note", "Tutar eksik"}
                                        << ServiceAction::DecidePayment << 8443 << false << false << "12"
                                        << "Tutar eksik" << QString();
    // Options may stand before the command and after its argument: "Geç" must end up as the note
    // and "3" as the payment, whatever the order.
    QTest::newRow("note before the command")
        << QStringList{"--note", "Geç", "reject-payment", "3", "--data", "d"} << ServiceAction::DecidePayment
        << 8443 << false << false << "3"
        << "Geç" << QString();
    QTest::newRow("help") << QStringList{"--help"} << ServiceAction::ShowHelp << 8443 << false << false
                          << QString() << QString() << "reject-payment PAYMENT_ID [--note TEXT]";
    // The line breaks and the two spaces are part of the check: the heading has a line to itself
    // and --data is the first option listed under it.
    QTest::newRow("help describes the options")
        << QStringList{"--help"} << ServiceAction::ShowHelp << 8443 << false << false << QString()
        << QString() << "\nOptions:\n  --data DIR";
    // Help has to work without --data, although serving without it is refused in the "no data
    // folder" row.
    QTest::newRow("-h without a data folder")
        << QStringList{"-h"} << ServiceAction::ShowHelp << 8443 << false << false << QString() << QString()
        << "clients trust DIR/ca.pem";
    QTest::newRow("version") << QStringList{"--version"} << ServiceAction::ShowVersion << 8443 << false
                             << false << QString() << QString() << "velmor-service " + identity::version;

    QTest::newRow("no data folder") << QStringList{"--port", "0"} << ServiceAction::Fail << 0 << false
                                    << false << QString() << QString() << "--data DIR";
    QTest::newRow("port not a number") << data + QStringList{"--port", "https"} << ServiceAction::Fail << 0
                                       << false << false << QString() << QString() << "not \"https\"";
    // The leading dash must not make "-1" an option of its own: it is taken as the value of --port
    // and then refused by the range check, as the expected text shows.
    QTest::newRow("port below 0") << data + QStringList{"--port", "-1"} << ServiceAction::Fail << 0 << false
                                  << false << QString() << QString() << "from 0 to 65535";
    QTest::newRow("port above 65535") << data + QStringList{"--port", "65536"} << ServiceAction::Fail << 0
                                      << false << false << QString() << QString() << "from 0 to 65535";
    QTest::newRow("command without a payment")
        << data + QStringList{"approve-payment"} << ServiceAction::Fail << 0 << false << false << QString()
        << QString() << "approve-payment needs a PAYMENT_ID";
    QTest::newRow("unknown command") << data + QStringList{"delete-payment", "1"} << ServiceAction::Fail << 0
                                     << false << false << QString() << QString()
                                     << "Unexpected argument 'delete-payment'.";
    QTest::newRow("two payments") << data + QStringList{"approve-payment", "1", "2"} << ServiceAction::Fail
                                  << 0 << false << false << QString() << QString()
                                  << "Unexpected argument '2'.";
    // A shortened name is not accepted for --seed-demo; it is reported as unknown.
    QTest::newRow("unknown option") << data + QStringList{"--seed"} << ServiceAction::Fail << 0 << false
                                    << false << QString() << QString() << "Unknown option 'seed'.";
    QTest::newRow("missing value") << QStringList{"--data"} << ServiceAction::Fail << 0 << false << false
                                   << QString() << QString() << "Missing value after '--data'.";
    QTest::newRow("seed-notes without a count")
        << data + QStringList{"seed-notes", "demo"} << ServiceAction::Fail << 0 << false << false << QString()
        << QString() << "seed-notes needs a USERNAME and a COUNT.";
    // Three ways to miss a count: a number that is too small, a word, and digits followed by a
    // letter. The last guards against a conversion that stops at the first non-digit and would
    // take "12x" as 12. addRow puts the count into the name, which keeps the rows apart in the
    // report.
    for (const char* count : {"0", "çok", "12x"})
        QTest::addRow("seed-notes with the count %s", count)
            << data + QStringList{"seed-notes", "demo", count} << ServiceAction::Fail << 0 << false << false
            << QString() << QString() << "a COUNT above 0";
    QTest::newRow("seed-notes with one more argument")
        << data + QStringList{"seed-notes", "demo", "5", "6"} << ServiceAction::Fail << 0 << false << false
        << QString() << QString() << "Unexpected argument '6'.";
}

// The name has letters outside ASCII on purpose: it goes in as UTF-8 bytes and must come back
// unchanged when fromStdString decodes them.
void TestCommandLine::serviceSeedNotes()
{
    const ServiceCommandLine parsed = velmor::service::parseCommandLine(
        {"velmor-service", "--data", "/srv/v", "seed-notes", "büyük", "10000"});
    QCOMPARE(parsed.action, ServiceAction::SeedNotes);
    QCOMPARE(QString::fromStdString(parsed.username), QStringLiteral("büyük"));
    QCOMPARE(parsed.noteCount, 10000LL);
    QCOMPARE(parsed.dataDir, std::filesystem::path("/srv/v"));
}

void TestCommandLine::serviceOptions()
{
    QFETCH(QStringList, arguments);
    QFETCH(ServiceAction, action);
    QFETCH(int, port);
    QFETCH(bool, seedDemo);
    QFETCH(bool, approve);
    QFETCH(QString, paymentId);
    QFETCH(QString, note);
    QFETCH(QString, text);

    // This parser takes std::string, and toStdString encodes as UTF-8. The comparisons below
    // decode the same way, so a note such as "Geç" survives the round trip.
    std::vector<std::string> argv{"velmor-service"};
    for (const QString& argument : arguments)
        argv.push_back(argument.toStdString());
    const ServiceCommandLine parsed = velmor::service::parseCommandLine(argv);
    QCOMPARE(parsed.action, action);
    const QString printed = QString::fromStdString(parsed.text);
    QVERIFY2(printed.contains(text), qPrintable(printed));
    if (action == ServiceAction::Serve || action == ServiceAction::DecidePayment) {
        // The rows use different folders, "/srv/v" and "d", and the table has no column for them,
        // so it is only checked that one was given.
        QVERIFY(!parsed.dataDir.empty());
        QCOMPARE(parsed.port, port);
        QCOMPARE(parsed.seedDemo, seedDemo);
        QCOMPARE(parsed.approve, approve);
        QCOMPARE(QString::fromStdString(parsed.paymentId), paymentId);
        QCOMPARE(QString::fromStdString(parsed.note), note);
        QVERIFY(printed.isEmpty());
    }
    if (action == ServiceAction::Fail)
        QVERIFY2(printed.endsWith(QLatin1String("Try 'velmor-service --help' for the usage.")),
                 qPrintable(printed));
}

// The form of the expected output decides how it is compared: with a line break at its end it must
// be the whole output, as for the two --version rows; without one it need only occur in it, as for
// the long help texts.
void TestCommandLine::programsStopWithTheirAnswer_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("standardOutput");
    QTest::addColumn<QString>("standardError");

    const QString client = buildoutputs::clientExecutable();
    const QString service = buildoutputs::serviceExecutable();
    QTest::newRow("velmor --version")
        << client << QStringList{"--version"} << 0 << "Velmor " + identity::version + "\n"
        << QString();
    // Started through its path, it still names itself velmor.
    QTest::newRow("velmor --help") << client << QStringList{"--help"} << 0 << "Usage: velmor [options]"
                                   << QString();
    QTest::newRow("velmor, a bad option")
        << client << QStringList{"--verbose"} << 2 << QString() << "Unknown option 'verbose'.";
    QTest::newRow("velmor, an http server") << client << QStringList{"--server", "http://127.0.0.1:1"} << 2
                                            << QString() << "must be an https origin";
    QTest::newRow("velmor-service --version")
        << service << QStringList{"--version"} << 0 << "velmor-service " + identity::version + "\n"
        << QString();
    QTest::newRow("velmor-service --help")
        << service << QStringList{"--help"} << 0 << "approve-payment PAYMENT_ID" << QString();
    // The port is what must be reported, with the program's name in front and exit code 2; the
    // data folder is valid as an argument, so parsing gets as far as the port.
    QTest::newRow("velmor-service, a bad port")
        << service << QStringList{"--data", "/nonexistent", "--port", "x"} << 2 << QString()
        << "velmor-service: The port must be";
}

void TestCommandLine::programsStopWithTheirAnswer()
{
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, standardOutput);
    QFETCH(QString, standardError);

    QProcess process;
    process.start(program, arguments);
    // False if the program could not be started or is still running after a minute, for example
    // because it went on to run instead of stopping with its answer. The QProcess destructor then
    // kills what is left of it.
    QVERIFY(process.waitForFinished(60000));
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    const QString err = QString::fromUtf8(process.readAllStandardError());
    // Comes before the exit code, which means something only when the process ended by itself and
    // did not crash.
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), exitCode);
    QVERIFY2(standardOutput.endsWith(QLatin1Char('\n')) ? out == standardOutput
                                                        : out.contains(standardOutput),
             qPrintable(out));
    // The platform may add notes of its own to the error output; what the program says is there.
    QVERIFY2(err.contains(standardError), qPrintable(err));
    // A refusal belongs on the error output alone. The check above cannot show that, since the
    // empty text of these rows is contained in any output.
    if (exitCode != 0)
        QVERIFY(out.isEmpty());
}

} // namespace tst_commandline

// Stands outside the namespace, so the class is named in full. The moc file is included after it
// because a Q_OBJECT class defined in a source file needs its generated code compiled where the
// definition is visible.
VELMOR_TEST_GUILESS_MAIN(tst_commandline::TestCommandLine)
#include "tst_commandline.moc"
