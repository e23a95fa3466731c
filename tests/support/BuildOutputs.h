#pragma once

#include <QString>

// Where this build put the programs and files that the tests start or read. Only BuildOutputs.cpp
// is compiled with the build folder's absolute paths, so every other test source compiles alike in
// every checkout and the compiler cache shares its object between them.
namespace buildoutputs {

QString clientExecutable();
QString serviceExecutable();
QString packagingDir();

} // namespace buildoutputs
