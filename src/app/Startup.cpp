#include "Startup.h"

#include "MyApp.h"
#include "prefs/AppSettings.h"

#include <QCommandLineParser>
#include <QFont>
#include <QGuiApplication>
#include <QLocale>
#include <QQuickStyle>

#include <fontconfig/fontconfig.h>

#include <cstdio>

namespace {

void printError(const QString& text)
{
    std::fprintf(stderr, "%s\n", qPrintable(text));
}

// The icon font is installed as TTF, WOFF and WOFF2 under one family name, and the system picks the
// WOFF2 face, which has to be decompressed before its first glyph. Leaving the web copies out of
// this process's font set makes the TTF the face used: the same glyphs, read directly.
void preferPlainIconFont()
{
    FcConfig* config = FcInitLoadConfig();
    if (!config)
        return;
    static const char rejectWebCopies[] =
        "<?xml version=\"1.0\"?><!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">"
        "<fontconfig><selectfont><rejectfont>"
        "<glob>/usr/share/fonts/woff/material-design-icons-iconfont/*</glob>"
        "</rejectfont></selectfont></fontconfig>";
    if (FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(rejectWebCopies), FcFalse) &&
        FcConfigBuildFonts(config))
        FcConfigSetCurrent(config);
    FcConfigDestroy(config);
}

} // namespace

std::unique_ptr<MyApp> launchVelmor(QGuiApplication& application)
{
    QGuiApplication::setApplicationName(QStringLiteral("Velmor"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Velmor"));
    QGuiApplication::setOrganizationName(QStringLiteral("Velmor"));
    QGuiApplication::setApplicationVersion(QStringLiteral(VELMOR_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Velmor: your notes, everywhere."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption serverOption(
        QStringLiteral("server"),
        QStringLiteral("The service's https origin (default: $%1, else %2).")
            .arg(QLatin1String(ApiConfig::serverOriginVariable), QLatin1String(ApiConfig::defaultServerOrigin)),
        QStringLiteral("URL"));
    const QCommandLineOption caOption(QStringLiteral("ca-cert"),
                                      QStringLiteral("Also trust the certificates in this PEM file."),
                                      QStringLiteral("FILE"));
    const QCommandLineOption bitcoinOption(
        QStringLiteral("bitcoin-address"),
        QStringLiteral("The Bitcoin receiving address shown for payments (default: $%1, else the built-in one).")
            .arg(QLatin1String(ApiConfig::bitcoinAddressVariable)),
        QStringLiteral("ADDRESS"));
    parser.addOptions({serverOption, caOption, bitcoinOption});
    parser.process(application);

    const QString configError = ApiConfig::configure(parser.value(serverOption), parser.value(bitcoinOption));
    if (!configError.isEmpty()) {
        printError(configError);
        return nullptr;
    }

    // The preference store is open (or known to be unavailable) before anything is shown.
    AppSettings::init();

    // The toolkit's own texts (the text selection menu and the like) are in US English.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QQuickStyle::setStyle(QStringLiteral("Material"));
    preferPlainIconFont();
    QFont font(QStringLiteral("Noto Sans"));
    font.setCapitalization(QFont::MixedCase);
    QGuiApplication::setFont(font);

    auto app = std::make_unique<MyApp>();
    if (parser.isSet(caOption)) {
        const QString error = app->http().addTrustedCertificates(parser.value(caOption));
        if (!error.isEmpty()) {
            printError(error);
            return nullptr;
        }
    }
    if (!app->start()) {
        printError(QStringLiteral("The window could not be loaded."));
        return nullptr;
    }
    return app;
}

int runVelmor(QGuiApplication& application)
{
    const std::unique_ptr<MyApp> app = launchVelmor(application);
    if (!app)
        return 2;
    return application.exec();
}
