// A test's own scratch folder for the files it compares (converted
// documents, rendered pages): a QTemporaryDir, so that two runs at once
// (two builds, ctest -j, a repeat) never share one, kept when the test has
// failed, its path said on standard error, so that the files can be looked
// at. A fixed folder of the build tree, emptied at each run, was one folder
// for every run: one removed what another was still converting into.
#pragma once

#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>

namespace suite::test {

class ScratchKeptOnFailure {
public:
    // what: a few words that say what the folder holds, for the message.
    explicit ScratchKeptOnFailure(const char* what) : m_what(what) {}
    ScratchKeptOnFailure(const ScratchKeptOnFailure&) = delete;
    ScratchKeptOnFailure& operator=(const ScratchKeptOnFailure&) = delete;
    ~ScratchKeptOnFailure()
    {
        if (m_dir.isValid() && ::testing::Test::HasFailure()) {
            m_dir.setAutoRemove(false);
            std::fprintf(stderr, "%s: %s\n", m_what, qPrintable(m_dir.path()));
        }
    }

    bool isValid() const { return m_dir.isValid(); }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }

private:
    const char* m_what;
    QTemporaryDir m_dir;
};

} // namespace suite::test
