#pragma once

#include <QCoreApplication>
#include <QQuickWindow>
#include <QTimer>

#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

// Seconds since this process was started, from the kernel's own start time.
inline double secondsSinceProcessStart()
{
    std::ifstream stat("/proc/self/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // Field 22 (starttime, in clock ticks since boot) comes after the ")" that ends the name.
    std::size_t pos = text.rfind(')');
    int field = 2;
    while (field < 22 && pos != std::string::npos) {
        pos = text.find(' ', pos + 1);
        ++field;
    }
    const double startTicks = std::stod(text.substr(pos + 1));
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return now.tv_sec + now.tv_nsec / 1e9 - startTicks / sysconf(_SC_CLK_TCK);
}

// Prints the time to the first drawn frame and the peak resident memory, then quits.
inline void reportFirstFrame(QQuickWindow* window, const char* label)
{
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [label] {
            rusage usage{};
            getrusage(RUSAGE_SELF, &usage);
            std::printf("%s first_frame_s=%.3f peak_rss_mib=%.1f\n", label, secondsSinceProcessStart(),
                        usage.ru_maxrss / 1024.0);
            std::fflush(stdout);
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        },
        Qt::SingleShotConnection);
}
