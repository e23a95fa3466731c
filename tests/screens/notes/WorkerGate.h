#pragma once

#include <QSemaphore>
#include <QThreadPool>

// Holds the worker threads of file reads and writes: while it lives, no such work runs, so a test
// sees what the window does meanwhile. The work waiting behind it runs once it is gone.
class WorkerGate {
public:
    WorkerGate() : m_oldMax(QThreadPool::globalInstance()->maxThreadCount())
    {
        QThreadPool::globalInstance()->setMaxThreadCount(1);
        QThreadPool::globalInstance()->start([this] {
            m_started.release();
            m_open.acquire();
        });
        m_started.acquire();
    }
    ~WorkerGate()
    {
        m_open.release();
        QThreadPool::globalInstance()->setMaxThreadCount(m_oldMax);
    }
    WorkerGate(const WorkerGate&) = delete;
    WorkerGate& operator=(const WorkerGate&) = delete;

private:
    int m_oldMax;
    QSemaphore m_started;
    QSemaphore m_open;
};
