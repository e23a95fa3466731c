#pragma once

#include <memory>

class MyApp;
class QGuiApplication;

// The program's start: options, preference store, then the window with the login screen.
// Returns nothing when the program is not to run: after printing the help or version asked for, or
// why it cannot start; `exitCode` then tells which (0 or 2).
std::unique_ptr<MyApp> launchVelmor(QGuiApplication& application, int* exitCode = nullptr);

// Starts the program and runs it until the window closes; the exit code.
int runVelmor(QGuiApplication& application);
