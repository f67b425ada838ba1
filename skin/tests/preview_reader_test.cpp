// The preview reader: reads run on its thread one at a time, in the order
// asked; an ask drops what was asked before it, an ask "too" keeps it, and
// a drop leaves nothing to show; a read that runs long tells the panel.
#include "events_until.h"
#include "read_gate.h"
#include "test_support.h"

#include "skin/preview_reader.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

namespace {

// A reader whose reads are held by a gate, noting what was read (on its
// thread) and what was shown (on the window's).
struct Probe {
    Probe() { EnsureQApplication(); }
    // Held reads go before the reader waits for its thread.
    ~Probe() { gate.ReleaseAll(); }
    skin::PreviewReader::Read ReadOf(const std::string& name)
    {
        return [this, name]() -> skin::PreviewReader::Show {
            {
                const std::lock_guard lock(mutex);
                read.push_back(name);
                offWindowThread = offWindowThread && QThread::currentThread() != QCoreApplication::instance()->thread();
            }
            return [this, name] { shown.push_back(name); };
        };
    }

    suite::test::ReadGate gate{skin::PreviewReader::SetReadHook};
    std::mutex mutex;
    std::vector<std::string> read;
    bool offWindowThread = true;
    std::vector<std::string> shown;
    // Last: its thread ends before the rest goes.
    skin::PreviewReader reader;
};

} // namespace

TEST(PreviewReader, OnlyWhatIsStillAskedForShowsInTheOrderAsked)
{
    enum Step { kAsk, kAskToo, kDrop };
    const struct Case {
        const char* what;
        std::vector<std::pair<Step, std::string>> steps; // the first read is held until all are made
        std::vector<std::string> read;
        std::vector<std::string> shown;
    } cases[] = {
        {"the last selection wins; one passed over is never read",
         {{kAsk, "a"}, {kAsk, "b"}, {kAsk, "c"}},
         {"a", "c"},
         {"c"}},
        {"a cache's asks are all read and shown",
         {{kAskToo, "a"}, {kAskToo, "b"}, {kAskToo, "c"}},
         {"a", "b", "c"},
         {"a", "b", "c"}},
        {"a selection gone shows nothing", {{kAsk, "a"}, {kAskToo, "b"}, {kDrop, ""}}, {"a"}, {}},
        {"an ask after a drop shows", {{kAsk, "a"}, {kDrop, ""}, {kAsk, "b"}}, {"a", "b"}, {"b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Probe probe;
        bool first = true;
        for (const auto& [step, name] : c.steps) {
            if (step == kDrop)
                probe.reader.Drop();
            else if (step == kAsk)
                probe.reader.Ask(probe.ReadOf(name));
            else
                probe.reader.AskToo(probe.ReadOf(name));
            if (first) {
                ASSERT_TRUE(probe.gate.WaitEntered(1)); // the first read under way
            }
            first = false;
        }
        EXPECT_EQ(probe.reader.Pending(), !c.shown.empty());
        probe.gate.ReleaseAll();
        // One more, kept: once it shows, every read before it has ended.
        probe.reader.AskToo(probe.ReadOf("end"));
        ASSERT_TRUE(suite::test::ProcessEventsUntil([&] { return !probe.reader.Pending(); }));
        std::vector<std::string> shown = c.shown, read = c.read;
        shown.push_back("end");
        read.push_back("end");
        EXPECT_EQ(probe.shown, shown);
        const std::lock_guard lock(probe.mutex);
        EXPECT_TRUE(probe.offWindowThread);
        EXPECT_EQ(probe.read, read);
    }
}

// A read that runs long lets the panel stop showing the file selected
// before, once; the file shows when its read ends.
TEST(PreviewReader, ASlowReadIsToldOnceAndStillShows)
{
    Probe probe;
    int told = 0;
    probe.reader.WhenSlow(30, [&] { ++told; });
    probe.reader.Ask(probe.ReadOf("a"));
    ASSERT_TRUE(suite::test::ProcessEventsUntil([&] { return told > 0; }));
    EXPECT_TRUE(probe.shown.empty());
    probe.gate.ReleaseAll();
    ASSERT_TRUE(suite::test::ProcessEventsUntil([&] { return !probe.reader.Pending(); }));
    EXPECT_EQ(told, 1);
    EXPECT_EQ(probe.shown, std::vector<std::string>{"a"});
}
