// The Qt application of a test program: made when a test first needs one,
// kept for the rest of the run, and deleted once the last test has run.
//
// Deleting it at the end of the run, while everything it uses still stands,
// takes down what it owns (the font database and with it fontconfig's
// configuration and caches, the platform integration, the widgets' window
// mapper) before the program returns from main. The leak checker then sees
// at exit only what a test really lost, instead of a heap still full of the
// application's state.
//
// A support makes its application with EnsureApplication and registers the
// teardown once, at start, beside it:
//
//     void EnsureQApplication()
//     {
//         static char name[] = "some_tests";
//         suite::test::EnsureApplication<QApplication>(name);
//     }
//     const auto* const kTeardown = suite::test::DeleteApplicationAfterTests();
#pragma once

#include <QCoreApplication>
#include <QEvent>

#include <gtest/gtest.h>

namespace suite::test {

// An App (QApplication, QGuiApplication, QCoreApplication) named name, a
// string that lives as long as the program, unless there is one already.
template <class App>
void EnsureApplication(char* name)
{
    if (QCoreApplication::instance() != nullptr)
        return;
    static int argc = 1;
    static char* argv[] = {name, nullptr};
    new App(argc, argv);
}

class ApplicationTeardown : public ::testing::Environment {
public:
    void TearDown() override
    {
        if (QCoreApplication::instance() == nullptr)
            return;
        // What the last test handed to deleteLater() goes first, while the
        // application it may use is still there.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete QCoreApplication::instance();
    }
};

inline ::testing::Environment* DeleteApplicationAfterTests()
{
    return ::testing::AddGlobalTestEnvironment(new ApplicationTeardown);
}

} // namespace suite::test
