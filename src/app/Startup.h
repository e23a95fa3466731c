#pragma once

#include <memory>
#include <optional>

class MyApp;
class QGuiApplication;

// The program's start: options, preference store, then the window with the login screen.
// Returns nothing when the program is not to run: after printing the help or version asked for, or
// why it cannot start; `exitCode` then tells which (0 or 2).
std::unique_ptr<MyApp> launchVelmor(QGuiApplication& application, int* exitCode = nullptr);

// Answers --help and --version before any window system is needed, so that they also work
// without a display; the exit code when it answered, nothing when the program is to start.
std::optional<int> answerWithoutWindow(int argc, char* argv[]);

// Loads Qt's own Turkish texts (its dialogs, its descriptions of failures) into the application;
// false when the translations are not installed, and the texts stay in English.
bool loadToolkitTranslations();

// Starts the program and runs it until the window closes; the exit code.
int runVelmor(QGuiApplication& application);
