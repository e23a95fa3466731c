#pragma once

#include <QString>
#include <QStringList>

// What the program's command line asks for. Parsing has no effects, so that a test can go through
// every case without starting the program.
struct CommandLine {
    enum class Action { Run, ShowHelp, ShowVersion, Fail };

    Action action = Action::Run;
    // With Run: the options' values, empty when not given (the environment's or the built-in
    // value then applies).
    QString server;
    QString caCertificate;
    QString bitcoinAddress;
    // With ShowHelp and ShowVersion: what to print; with Fail: why the command line is refused.
    QString text;
};

// `arguments` as QCoreApplication::arguments() gives them, the program's name first.
CommandLine parseCommandLine(const QStringList& arguments);
