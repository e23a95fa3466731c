#pragma once

#include <QtTest>

// Several test classes share one program (linking each class into a program of its own cost more
// than compiling it); the program's first argument names the class to run, by its file's name
// ("tst_loginscreen"), and the rest goes to Qt Test as usual.
namespace testmain {

enum class Application { Core, Gui };

struct Entry {
    const char* sourceFile;
    Application application;
    void (*initMain)();
    int (*run)(int argc, char** argv);
};

bool add(const Entry& entry);

template <typename TestObject>
int run(int argc, char** argv)
{
    TestObject test;
    return QTest::qExec(&test, argc, argv);
}

} // namespace testmain

// In place of QTEST_MAIN and QTEST_GUILESS_MAIN; an `initMain()` of the class runs before the
// application object is made, as with those. Several test files may be compiled as one unit, so the
// registration's name is made unique.
#define VELMOR_TEST_CONCAT_(a, b) a##b
#define VELMOR_TEST_CONCAT(a, b) VELMOR_TEST_CONCAT_(a, b)
#define VELMOR_TEST_MAIN_AS(TestObject, application)                                                   \
    namespace {                                                                                       \
    [[maybe_unused]] const bool VELMOR_TEST_CONCAT(velmorTestAdded, __COUNTER__) =                    \
        testmain::add({__FILE__, application, &QTest::Internal::callInitMain<TestObject>,             \
                       &testmain::run<TestObject>});                                                  \
    }
#define VELMOR_TEST_MAIN(TestObject) VELMOR_TEST_MAIN_AS(TestObject, testmain::Application::Gui)
#define VELMOR_TEST_GUILESS_MAIN(TestObject) VELMOR_TEST_MAIN_AS(TestObject, testmain::Application::Core)
