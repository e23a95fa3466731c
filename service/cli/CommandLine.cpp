/*
 * Turns the program's arguments into one CommandLine value that names an action and carries its
 * data. The parser first splits options from positional words; help and version then end the work
 * early, the positional words choose the action, and the data folder and port are checked last.
 * Each refusal goes through one helper that sets the Fail action and its text, so a caller must
 * look at the action before it uses any other field.
 */
#include "CommandLine.h"

#include <QCommandLineParser>

namespace velmor::service {

namespace {

// Returned as the text of ShowHelp. The defaults stated here are typed by hand, so a change of
// CommandLine's initial port must be made here too.
const char* const usage =
    "Usage: velmor-service --data DIR [--port N] [--seed-demo]\n"
    "  or:  velmor-service --data DIR approve-payment PAYMENT_ID\n"
    "  or:  velmor-service --data DIR reject-payment PAYMENT_ID [--note TEXT]\n"
    "  or:  velmor-service --data DIR seed-notes USERNAME COUNT\n"
    "  or:  velmor-service --help | --version\n"
    "Serves the stand-in Velmor service on https://127.0.0.1:N (0: any free port); or approves or rejects\n"
    "a pending payment; or adds COUNT generated notes to an account (made with the demo password when\n"
    "missing), to try large accounts.\n"
    "The data folder holds the database, the uploaded files, the outbox of mails and the TLS certificate;\n"
    "clients trust DIR/ca.pem.\n"
    "\n"
    "Options:\n"
    "  --data DIR     the data folder, made when missing\n"
    "  --port N       the loopback port to serve on (default: 8443; 0: any free port)\n"
    "  --seed-demo    add the demo account and its notes when it is missing; its password is\n"
    "                 $VELMOR_DEMO_PASSWORD, else the built-in one\n"
    "  --note TEXT    with reject-payment: the reason the user is told\n"
    "  -h, --help     print this help\n"
    "  -v, --version  print the version";

} // namespace

CommandLine parseCommandLine(const std::vector<std::string>& arguments)
{
    QCommandLineParser parser;
    // The options have empty descriptions because the help text is `usage`, not the one Qt would
    // generate from them.
    const QCommandLineOption helpOption({QStringLiteral("h"), QStringLiteral("help")}, QString());
    const QCommandLineOption versionOption({QStringLiteral("v"), QStringLiteral("version")}, QString());
    const QCommandLineOption dataOption(QStringLiteral("data"), QString(), QStringLiteral("DIR"));
    const QCommandLineOption portOption(QStringLiteral("port"), QString(), QStringLiteral("N"));
    const QCommandLineOption seedOption(QStringLiteral("seed-demo"), QString());
    const QCommandLineOption noteOption(QStringLiteral("note"), QString(), QStringLiteral("TEXT"));
    parser.addOptions({helpOption, versionOption, dataOption, portOption, seedOption, noteOption});

    // The program name stays first in the list: QCommandLineParser::parse() skips the first
    // element, so without it a real argument would be lost.
    QStringList list;
    for (const std::string& argument : arguments)
        list.append(QString::fromStdString(argument));

    CommandLine result;
    // Returns a copy of `result` with whatever was filled in before the failure; a bad port, for
    // example, still leaves dataDir set.
    auto fail = [&result](const QString& reason) {
        result.action = CommandLine::Action::Fail;
        result.text = reason.toStdString() + "\nTry 'velmor-service --help' for the usage.";
        return result;
    };
    // parse() reports an error by returning false, while process() would print it and end the
    // program.
    if (!parser.parse(list))
        return fail(parser.errorText());
    // Comes before the checks for a data folder, so `--help` works alone. When both are given,
    // help wins over version; an unknown option has already failed above.
    if (parser.isSet(helpOption)) {
        result.action = CommandLine::Action::ShowHelp;
        result.text = usage;
        return result;
    }
    if (parser.isSet(versionOption)) {
        result.action = CommandLine::Action::ShowVersion;
        result.text = "velmor-service " VELMOR_VERSION;
        return result;
    }

    const QStringList positional = parser.positionalArguments();
    // Without positional words the action keeps its initial value, Serve.
    if (!positional.isEmpty()) {
        const QString& command = positional.constFirst();
        if (command == QLatin1String("seed-notes")) {
            // The count includes the command itself: `seed-notes demo 500` has three words, so a
            // fourth is the first unexpected one.
            if (positional.size() < 3)
                return fail(QStringLiteral("seed-notes needs a USERNAME and a COUNT."));
            if (positional.size() > 3)
                return fail(QStringLiteral("Unexpected argument '%1'.").arg(positional.at(3)));
            bool ok = false;
            // `ok` turns false for text that is no number, such as "12x", and for one too large
            // for a long long; zero and negative counts parse and are refused by the range test.
            result.noteCount = positional.at(2).toLongLong(&ok);
            if (!ok || result.noteCount <= 0 || positional.at(1).isEmpty())
                return fail(QStringLiteral("seed-notes needs a USERNAME and a COUNT above 0, not \"%1\".")
                                .arg(positional.at(2)));
            result.action = CommandLine::Action::SeedNotes;
            result.username = positional.at(1).toStdString();
        } else {
            if (command != QLatin1String("approve-payment") && command != QLatin1String("reject-payment"))
                return fail(QStringLiteral("Unexpected argument '%1'.").arg(command));
            if (positional.size() < 2)
                return fail(QStringLiteral("%1 needs a PAYMENT_ID.").arg(command));
            if (positional.size() > 2)
                return fail(QStringLiteral("Unexpected argument '%1'.").arg(positional.at(2)));
            // Both payment commands share one action; `approve` alone tells them apart.
            result.action = CommandLine::Action::DecidePayment;
            result.approve = command == QLatin1String("approve-payment");
            result.paymentId = positional.at(1).toStdString();
        }
    }

    // value() is empty both when the option is absent and when it is given as an empty string, so
    // both are refused.
    if (parser.value(dataOption).isEmpty())
        return fail(QStringLiteral("The data folder is missing: --data DIR."));
    result.dataDir = parser.value(dataOption).toStdString();
    if (parser.isSet(portOption)) {
        bool ok = false;
        result.port = parser.value(portOption).toInt(&ok);
        // 65536 parses well but fails the range test, while 0 passes and asks for any free port.
        if (!ok || result.port < 0 || result.port > 65535)
            return fail(QStringLiteral("The port must be a number from 0 to 65535, not \"%1\".")
                            .arg(parser.value(portOption)));
    }
    result.seedDemo = parser.isSet(seedOption);
    result.note = parser.value(noteOption).toStdString();
    return result;
}

} // namespace velmor::service
