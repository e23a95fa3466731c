#pragma once

#include <memory>

class MyApp;
class QGuiApplication;

// The program's start: options, preference store, then the window with the login screen.
// Returns nothing (after printing why) when the program cannot start.
std::unique_ptr<MyApp> launchVelmor(QGuiApplication& application);

// Starts the program and runs it until the window closes; the exit code.
int runVelmor(QGuiApplication& application);
