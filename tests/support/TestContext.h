#pragma once

#include "FakeService.h"
#include "api/ApiConfig.h"
#include "api/HttpClient.h"
#include "app/AppContext.h"
#include "app/DesktopServices.h"
#include "app/MessageLine.h"
#include "app/Navigator.h"
#include "prefs/CredentialStore.h"

#include <QCoreApplication>
#include <QString>

// Answers a confirmation dialog as a user can: 0 cancels, 1 clicks outside it, 2 confirms.
inline void answerConfirmation(Navigator& navigator, Screen* dialog, int choice)
{
    if (choice == 1)
        navigator.dismissDialog(dialog);
    else
        dialog->requestClose(choice == 2);
}

// Records what the program asks of the desktop; the file dialog answers with `filesToPick` (or
// fails with `pickError`) from the event loop.
struct RecordingDesktop : DesktopServices {
    QStringList clipboard;
    // The HTML put beside each text of `clipboard` (empty for plain text alone).
    QStringList clipboardHtml;
    QStringList openedFolders;
    int fileDialogsOpened = 0;
    // The name filters of the last file dialog.
    QStringList pickFilters;
    QStringList filesToPick;
    QString pickError;
    QString downloads;

    void setClipboardText(const QString& text) override { setClipboardContent(text, {}); }
    void setClipboardContent(const QString& text, const QString& html) override
    {
        clipboard.append(text);
        clipboardHtml.append(html);
    }
    void openFolder(const QString& path) override { openedFolders.append(path); }
    void pickFiles(QObject* context, const QStringList& nameFilters, FilesPicked done) override;
    QString downloadsFolder() const override { return downloads; }
};

// The program-wide collaborators of a screen, trusting a service's certificate; no window.
struct ServiceClient {
    HttpClient http;
    Navigator navigator;
    MessageLine messages;
    // Each test program has its own entry, so that programs running side by side never meet.
    CredentialStore credentials{QStringLiteral("Velmor tests ") + QCoreApplication::applicationName()};
    RecordingDesktop desktop;

    ServiceClient(const QString& caFile, const QString& origin)
    {
        http.addTrustedCertificates(caFile);
        ApiConfig::configure(origin);
        messages.followScreensOf(navigator);
    }

    AppContext context() { return {&http, &navigator, &messages, &credentials, &desktop}; }

    QStringList messageTexts() const { return messages.requestedTexts(); }
};

// Made before the client that talks to it.
struct FakeServiceHolder {
    FakeService service;
};

// The program-wide collaborators of a screen, wired to a fresh fake service; no window.
struct TestContext : FakeServiceHolder, ServiceClient {
    TestContext() : ServiceClient(FakeService::caFile(), service.origin()) {}

    // The path of an endpoint under the API script, as the service sees it.
    static QByteArray api(const QByteArray& path) { return "/api/mobile/api.php" + path; }
};

// True when `actual` equals `expected`, or, for an expected text ending in "*", when it starts with
// the text before the "*" and goes on with a description.
bool matchesMessage(const QString& actual, const QString& expected);

// The class names of screens or dialogs in order, to compare a stack with a list.
QStringList classNames(const QList<Screen*>& screens);

// Sends one request and waits (spinning the event loop) for its answer.
HttpResponse sendAndWait(HttpClient& client, const HttpRequest& request, int timeoutMs = 30000);

// Reads the stored credential synchronously (spins the event loop); empty optional when none.
std::optional<QString> readStoredToken(CredentialStore& store);
// Erases the stored credential and waits for it.
void eraseStoredToken(CredentialStore& store);
