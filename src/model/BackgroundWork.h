#pragma once

#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <QThreadPool>

#include <functional>

// Work that must not hold up the window (reading and writing the user's files) runs on a worker
// thread; its result is taken on the interface thread, and only while the screen that started it
// is still there.
class BackgroundWork {
public:
    // True for an object that still exists (a QPointer gives null once it has gone) and, for a
    // Presence (a screen), while it is shown.
    static bool isPresent(const QObject* context);

    // Runs `work` on a worker thread, then `done` with its result on the interface thread unless
    // `context` has gone by then. `work` must touch nothing that lives on the interface thread.
    template <typename Result>
    static void run(QObject* context, std::function<Result()> work, std::function<void(Result)> done)
    {
        QThreadPool::globalInstance()->start(
            [guard = QPointer<QObject>(context), work = std::move(work), done = std::move(done)]() mutable {
                Result result = work();
                work = nullptr;
                // Posted to the application object, which outlives every screen; the guard is only
                // read there, on the interface thread.
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(),
                    [guard, result = std::move(result), done = std::move(done)]() mutable {
                        if (isPresent(guard))
                            done(std::move(result));
                    },
                    Qt::QueuedConnection);
            });
    }
};
