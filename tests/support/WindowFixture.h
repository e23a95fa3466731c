#pragma once

#include "FakeService.h"
#include "app/MyApp.h"

#include <QByteArray>
#include <functional>

class Screen;

// The program's real window with its screens and shared services, talking to a fake service that
// answers what a test programs and refuses the rest.
struct WindowFixture {
    FakeService service;
    MyApp app;

    // `program` answers routes before the window loads, since its first screen may ask at once.
    explicit WindowFixture(const std::function<void(FakeService&)>& program = {});
    ~WindowFixture();
    WindowFixture(const WindowFixture&) = delete;
    WindowFixture& operator=(const WindowFixture&) = delete;

    // Brings the window to the front, where key presses reach it; false when it did not get there.
    bool activate();
    // Shows a dialog over the top screen, closable by a click outside it.
    void showDialog(Screen* dialog);
    // How many requests with this method reached a path ending in `pathEnd`.
    int requestsTo(const QByteArray& method, const QByteArray& pathEnd) const;
};
