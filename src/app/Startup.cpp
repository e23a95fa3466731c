#include "Startup.h"

#include "AppIdentity.h"
#include "CommandLine.h"
#include "base/Logging.h"
#include "MyApp.h"
#include "prefs/AppSettings.h"

#include <QFont>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QQuickStyle>
#include <QTranslator>

#include <fontconfig/fontconfig.h>

#include <cstdio>
#include <thread>

namespace {

// The icon font is installed as TTF, WOFF and WOFF2 under one family name, and the system picks the
// WOFF2 face, which has to be decompressed before its first glyph. Leaving the web copies out of
// this process's font set makes the TTF the face used: the same glyphs, read directly. Reading the
// configuration and the font caches takes milliseconds, so it runs on a thread of its own; the
// result is put in place on the interface thread, before any font is asked for.
FcConfig* configWithoutWebFonts()
{
    FcConfig* config = FcInitLoadConfig();
    if (!config)
        return nullptr;
    static const char rejectWebCopies[] =
        "<?xml version=\"1.0\"?><!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">"
        "<fontconfig><selectfont><rejectfont>"
        "<glob>/usr/share/fonts/woff/material-design-icons-iconfont/*</glob>"
        "</rejectfont></selectfont></fontconfig>";
    if (FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(rejectWebCopies), FcFalse) &&
        FcConfigBuildFonts(config))
        return config;
    FcConfigDestroy(config);
    return nullptr;
}

void useFontConfig(FcConfig* config)
{
    if (!config)
        return;
    FcConfigSetCurrent(config);
    FcConfigDestroy(config); // the current configuration holds its own reference
}

} // namespace

std::unique_ptr<MyApp> launchVelmor(QGuiApplication& application, int* exitCode)
{
    logging::installConsoleHandler();
    QGuiApplication::setApplicationName(identity::applicationName);
    // No display name: the platform would add it after every window title, which already names
    // the program.
    QGuiApplication::setOrganizationName(QStringLiteral("Velmor"));
    QGuiApplication::setApplicationVersion(identity::version);
    QGuiApplication::setDesktopFileName(identity::desktopFileName);

    auto refuse = [exitCode](const QString& reason) {
        std::fprintf(stderr, "%s\n", qPrintable(reason));
        if (exitCode)
            *exitCode = 2;
        return nullptr;
    };
    const CommandLine options = parseCommandLine(application.arguments());
    switch (options.action) {
    case CommandLine::Action::ShowHelp:
    case CommandLine::Action::ShowVersion:
        std::printf("%s\n", qPrintable(options.text));
        if (exitCode)
            *exitCode = 0;
        return nullptr;
    case CommandLine::Action::Fail:
        return refuse(options.text);
    case CommandLine::Action::Run:
        break;
    }

    const QString configError = ApiConfig::configure(options.server, options.bitcoinAddress);
    if (!configError.isEmpty())
        return refuse(configError);

    // The preference store is open (or known to be unavailable) before anything is shown.
    AppSettings::init();

    // The toolkit's own texts (its file dialog, its descriptions of failures) are Turkish, like the
    // rest of the window, whatever the system's language.
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    if (!loadToolkitTranslations())
        qCWarning(lcApp) << "Qt's Turkish translations are not installed; its own texts stay in English.";
    QQuickStyle::setStyle(QStringLiteral("Material"));
    // The font configuration is read while the window's engine is made.
    FcConfig* fontConfig = nullptr;
    std::jthread fontSetUp([&fontConfig] { fontConfig = configWithoutWebFonts(); });
    auto app = std::make_unique<MyApp>();
    fontSetUp.join();
    useFontConfig(fontConfig);
    QFont font(QStringLiteral("Noto Sans"));
    font.setCapitalization(QFont::MixedCase);
    QGuiApplication::setFont(font);
    if (!options.caCertificate.isEmpty()) {
        const QString error = app->http().addTrustedCertificates(options.caCertificate);
        if (!error.isEmpty())
            return refuse(error);
    }
    if (!app->start())
        return refuse(QStringLiteral("The window could not be loaded."));
    return app;
}

bool loadToolkitTranslations()
{
    auto translator = std::make_unique<QTranslator>(QCoreApplication::instance());
    // "qt_tr" names the catalogues of every Qt module.
    if (!translator->load(QLocale(QLocale::Turkish, QLocale::Turkey), QStringLiteral("qt"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    return QCoreApplication::installTranslator(translator.release());
}

std::optional<int> answerWithoutWindow(int argc, char* argv[])
{
    // Read from argv directly: an application object here would cost every start-up its set-up.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const CommandLine options = parseCommandLine(arguments);
    if (options.action != CommandLine::Action::ShowHelp && options.action != CommandLine::Action::ShowVersion)
        return std::nullopt; // errors are told once the toolkit has taken its own options
    std::printf("%s\n", qPrintable(options.text));
    return 0;
}

int runVelmor(QGuiApplication& application)
{
    int exitCode = 0;
    const std::unique_ptr<MyApp> app = launchVelmor(application, &exitCode);
    if (!app)
        return exitCode;
    return application.exec();
}
