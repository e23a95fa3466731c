/*
 * Keeps a registry of test classes and runs the one named by the first argument. Static
 * initializers fill it through add before main starts. main then looks up the name, runs the
 * entry's initMain, creates its kind of application object and passes the remaining arguments to
 * Qt Test.
 */
#include "TestMain.h"

#include <QFileInfo>
#include <QGuiApplication>

#include <cstdio>
#include <map>
#include <memory>

namespace {

std::map<QString, testmain::Entry>& entries()
{
    // Built on first call, so static initializers in other files can register in whatever order
    // they run.
    static std::map<QString, testmain::Entry> all;
    return all;
}

QString testName(const char* sourceFile)
{
    return QFileInfo(QString::fromLocal8Bit(sourceFile)).completeBaseName();
}

} // namespace

bool testmain::add(const Entry& entry)
{
    // A second file with the same base name is not stored and gets false.
    return entries().emplace(testName(entry.sourceFile), entry).second;
}

int main(int argc, char* argv[])
{
    const auto found = argc > 1 ? entries().find(QString::fromLocal8Bit(argv[1])) : entries().end();
    if (found == entries().end()) {
        std::fprintf(stderr, "usage: %s TEST [Qt Test options]\ntests:", argc > 0 ? argv[0] : "tests");
        for (const auto& [name, entry] : entries())
            std::fprintf(stderr, " %s", qPrintable(name));
        std::fprintf(stderr, "\n");
        return 2;
    }
    const testmain::Entry& entry = found->second;
    // The test sees its own name in place of the program's, as when it was a program of its own:
    // preference files and keyring entries are told apart by the application's name.
    std::vector<char*> arguments{argv[1]};
    // For {prog, tst_a, -v2} this gives {tst_a, -v2}, with a count of 2.
    arguments.insert(arguments.end(), argv + 2, argv + argc);
    arguments.push_back(nullptr);
    int count = argc - 1;
    char** testArguments = arguments.data();

    entry.initMain();
    // The application keeps a reference to count, so count is declared before it and outlives it.
    std::unique_ptr<QCoreApplication> application;
    if (entry.application == testmain::Application::Gui) {
        auto gui = std::make_unique<QGuiApplication>(count, testArguments);
        gui->setAttribute(Qt::AA_Use96Dpi, true);
        application = std::move(gui);
    } else {
        application = std::make_unique<QCoreApplication>(count, testArguments);
    }
    QTest::setMainSourcePath(entry.sourceFile);
    return entry.run(count, testArguments);
}
