/*
 * Sets up a note creation screen that stands alone on the navigator, and wraps the steps the tests
 * repeat: writing files to a temporary folder, choosing them through the faked dialog, waiting for
 * a message and reading back the chosen names. The constructor uses up the plan request and clears
 * the record, so a test counts its own requests from zero.
 */
#pragma once

// A note creation screen against the fake service, shown on the navigator, its plan load over.
#include "TestContext.h"
#include "screens/notes/CreateNoteScreen.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

inline const QByteArray notesPath = TestContext::api("/notes");
inline const QByteArray profilePath = TestContext::api("/profile");

struct CreateFixture {
    TestContext t;
    QTemporaryDir files;
    // Not deleted here. Once the navigator's depth is back to 0 the screen has closed, so look at
    // the navigator, the service and the messages from then on.
    CreateNoteScreen* screen = nullptr;

    explicit CreateFixture(const FakeAnswer& profile = FakeAnswer::json(500, "{}"),
                           const QString& cookie = QStringLiteral("PHPSESSID=abc-1,2"))
    {
        t.service.on("GET", profilePath, profile);
        const QList<Category> categories{
            Category::fromJson(
                Json::parse(R"({"id":1,"name":"Kişisel","color":"#3498db","created_at":"x"})")),
            Category::fromJson(Json::parse(R"({"id":2,"name":"İş","color":"#10b981","created_at":"x"})"))};
        const QList<Tag> tags{Tag::fromJson(Json::parse(R"({"name":"iş","count":4})")),
                              Tag::fromJson(Json::parse(R"({"name":" boşluklu ","count":1})"))};
        screen = new CreateNoteScreen(t.context(), cookie, categories, tags);
        t.navigator.push(screen);
        if (!QTest::qWaitFor([&] { return t.service.requestCount() == 1; }, 15000))
            qWarning("the plan was not asked for");
        // A request counts as soon as it reaches the service; this leaves its answer time to come
        // back.
        QTest::qWait(50);
        t.service.clearRequests();
    }

    // A file under the given name: `content`, or its name's bytes cut or stretched (sparsely) to
    // `size` bytes.
    QString makeFile(const QString& name, qint64 size, const QByteArray& content = {})
    {
        QFile file(files.filePath(name));
        if (file.open(QIODevice::WriteOnly)) {
            file.write(content.isEmpty() ? name.toUtf8() : content);
            if (content.isEmpty())
                file.resize(size);
        }
        return file.fileName();
    }

    // Chooses these files in the dialog and waits until the screen has taken them in.
    void pick(const QStringList& paths)
    {
        // Counted first, so that a message from an earlier choice can't end the wait. A cancelled
        // dialog gives no message and would run into the timeout.
        const qsizetype before = t.messages.requested().size();
        t.desktop.filesToPick = paths;
        screen->files()->_pickFiles();
        if (!QTest::qWaitFor([&] { return t.messages.requested().size() > before; }, 15000))
            qWarning("the choice of files ended without a message");
    }

    QString message(int count = 1)
    {
        // Counts from 1 over the whole test: message(3) waits for the third text and returns index
        // 2.
        if (!QTest::qWaitFor([&] { return t.messageTexts().size() >= count; }, 15000))
            qWarning("no message within 15 s");
        return t.messageTexts().value(count - 1);
    }

    QStringList fileNames() const
    {
        QStringList names;
        for (const UploadFile& file : screen->files()->selectedFiles())
            names.append(file.fileName);
        return names;
    }
};
