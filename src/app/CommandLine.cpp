/*
 * Turns the argument list into a CommandLine value and leaves printing and exiting to the caller.
 * The checks run in a fixed order: parse errors, help, version, stray arguments, then the options'
 * values, and the first that applies decides the action. So "--help --version" shows the help, and
 * "--version extra" shows the version. Passing them all leaves the action at its default, Run.
 */
#include "CommandLine.h"

#include "AppIdentity.h"
#include "api/ApiConfig.h"

#include <QCommandLineParser>

namespace {

// The parser's help starts "Usage: NAME [options]" with NAME as the program was started (a path),
// or a placeholder while there is no application object yet; the help names the program itself.
QString helpText(const QCommandLineParser& parser)
{
    QString text = parser.helpText();
    // The index of the first newline is also the length of the first line, so just that line is
    // replaced and its newline stays.
    text.replace(0, text.indexOf(QLatin1Char('\n')),
                 QStringLiteral("Usage: %1 [options]").arg(identity::executableName));
    return text;
}

} // namespace

CommandLine parseCommandLine(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Velmor: your notes, everywhere."));
    const QCommandLineOption helpOption = parser.addHelpOption();
    const QCommandLineOption versionOption = parser.addVersionOption();
    const QCommandLineOption serverOption(
        QStringLiteral("server"),
        QStringLiteral("The service's https origin (default: $%1, else %2).")
            .arg(QLatin1String(ApiConfig::serverOriginVariable),
                 QLatin1String(ApiConfig::defaultServerOrigin)),
        QStringLiteral("URL"));
    const QCommandLineOption caOption(QStringLiteral("ca-cert"),
                                      QStringLiteral("Also trust the certificates in this PEM file."),
                                      QStringLiteral("FILE"));
    const QCommandLineOption bitcoinOption(
        QStringLiteral("bitcoin-address"),
        QStringLiteral("The Bitcoin receiving address shown for payments (default: $%1; without one, Bitcoin "
                       "payments are not offered).")
            .arg(QLatin1String(ApiConfig::bitcoinAddressVariable)),
        QStringLiteral("ADDRESS"));
    parser.addOptions({serverOption, caOption, bitcoinOption});

    CommandLine result;
    // Fills the shared result and returns a copy, so that each check can refuse in one statement.
    auto fail = [&result](const QString& reason) {
        result.action = CommandLine::Action::Fail;
        result.text =
            reason + QStringLiteral("\nTry '%1 --help' for the options.").arg(identity::executableName);
        return result;
    };
    // parse() only reports an error, where process() would print it and end the program.
    if (!parser.parse(arguments))
        return fail(parser.errorText());
    // The option that addHelpOption() returns does not cover --help-all, so that one is asked for
    // by name.
    if (parser.isSet(helpOption) || parser.isSet(QStringLiteral("help-all"))) {
        result.action = CommandLine::Action::ShowHelp;
        result.text = helpText(parser);
        return result;
    }
    if (parser.isSet(versionOption)) {
        result.action = CommandLine::Action::ShowVersion;
        result.text = identity::applicationName + QLatin1Char(' ') + identity::version;
        return result;
    }
    if (!parser.positionalArguments().isEmpty())
        return fail(
            QStringLiteral("Unexpected argument '%1'.").arg(parser.positionalArguments().constFirst()));
    // When the option is repeated, value() gives the last one. The text is kept as typed; its
    // normalised form serves only as a check.
    result.server = parser.value(serverOption);
    // An empty value leaves the choice to the environment or the built-in origin, as no option does.
    if (!result.server.isEmpty() && ApiConfig::normaliseOrigin(result.server).isEmpty())
        return fail(ApiConfig::originRefusal(result.server));
    result.caCertificate = parser.value(caOption);
    // isSet() tells "--ca-cert=" from an option that was not given, as both have an empty value.
    if (parser.isSet(caOption) && result.caCertificate.isEmpty())
        return fail(QStringLiteral("The option --ca-cert needs a file name."));
    result.bitcoinAddress = parser.value(bitcoinOption);
    return result;
}
