// One Qt application object of type App for a whole test run: made before
// the first test (then ready runs, when given) and deleted after the last.
#pragma once

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>

template <class App>
class QtAppEnvironment : public ::testing::Environment {
public:
    explicit QtAppEnvironment(void (*ready)() = nullptr) : m_ready(ready) {}

    void SetUp() override
    {
        static int argc = 1;
        static char* argv[] = {program_invocation_short_name, nullptr};
        m_app = std::make_unique<App>(argc, argv);
        if (m_ready != nullptr)
            m_ready();
    }
    void TearDown() override { m_app.reset(); }

private:
    void (*m_ready)();
    std::unique_ptr<App> m_app;
};
