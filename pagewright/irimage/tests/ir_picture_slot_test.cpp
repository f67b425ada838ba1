// The picture slot: one making of a pending picture whatever the number of
// threads asking, readers that keep what they took, and a picture let go
// of while it is made that is not kept.
#include "irimage/ir_picture_slot.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// A maker that writes a picture of n bytes of value fill and counts its
// makings.
struct CountingMaker {
    std::atomic<int> makes{0};
    char fill = 'a';
    IrPictureSlot::Maker Make(int n)
    {
        return [this, n](QByteArray& block) {
            ++makes;
            block = QByteArray(n, fill);
        };
    }
};

// A maker held at its start until let go, to stage what happens while a
// picture is being made.
struct GatedMaker {
    std::mutex lock;
    std::condition_variable signal;
    bool started = false;
    bool open = false;
    std::atomic<int> makes{0};
    void make(QByteArray& block)
    {
        ++makes;
        std::unique_lock<std::mutex> hold(lock);
        started = true;
        signal.notify_all();
        signal.wait(hold, [this] { return open; });
        block = QByteArray(16, 'g');
    }
    void WaitStarted()
    {
        std::unique_lock<std::mutex> hold(lock);
        signal.wait(hold, [this] { return started; });
    }
    void Open()
    {
        const std::lock_guard<std::mutex> hold(lock);
        open = true;
        signal.notify_all();
    }
};

} // namespace

// Many threads asking at once for a pending picture get the one picture,
// made once; asked again, it is not made again until it is let go of or
// the slot made pending.
TEST(IrPictureSlot, APendingPictureIsMadeOnceWhateverTheThreadsAsking)
{
    IrPictureSlot slot;
    CountingMaker maker;
    EXPECT_FALSE(slot.HasPicture());
    slot.SetPending();
    EXPECT_TRUE(slot.HasPicture());
    EXPECT_TRUE(slot.Pending());
    EXPECT_TRUE(slot.Held().isEmpty());

    std::vector<QByteArray> got(8);
    std::vector<std::thread> threads;
    for (QByteArray& one : got)
        threads.emplace_back([&slot, &maker, &one] { one = slot.Get(maker.Make(1000)); });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(maker.makes.load(), 1);
    for (const QByteArray& one : got) {
        EXPECT_EQ(one, QByteArray(1000, 'a'));
        EXPECT_EQ(one.constData(), got[0].constData()) << "the same bytes, not a copy";
    }
    EXPECT_FALSE(slot.Pending());
    EXPECT_EQ(slot.HeldBytes(), 1000u);
    EXPECT_EQ(slot.Get(maker.Make(1000)).constData(), got[0].constData());
    EXPECT_EQ(maker.makes.load(), 1);

    maker.fill = 'b';
    slot.SetPending();
    EXPECT_EQ(slot.Get(maker.Make(10)), QByteArray(10, 'b'));
    EXPECT_EQ(got[0], QByteArray(1000, 'a')) << "a reader keeps what it took";
    EXPECT_EQ(maker.makes.load(), 2);
}

// Letting go drops the slot's picture only: a reader keeps its bytes; the
// picture is made again when next asked for. Nothing made, nothing to let
// go of; a picture set (a blank one) is not pending.
TEST(IrPictureSlot, LettingGoLeavesReadersTheirPictureAndMakesItAgainWhenAsked)
{
    IrPictureSlot slot;
    CountingMaker maker;
    EXPECT_FALSE(slot.LetGo()) << "nothing held";
    slot.SetPending();
    EXPECT_FALSE(slot.LetGo()) << "pending, not made";
    const QByteArray drawn = slot.Get(maker.Make(64));
    EXPECT_TRUE(slot.LetGo());
    EXPECT_TRUE(slot.Pending());
    EXPECT_EQ(slot.HeldBytes(), 0u);
    EXPECT_EQ(drawn, QByteArray(64, 'a'));
    EXPECT_FALSE(slot.LetGo()) << "already let go of";
    EXPECT_EQ(slot.Get(maker.Make(64)), drawn);
    EXPECT_EQ(maker.makes.load(), 2);

    slot.Set(QByteArray(8, '\0'));
    EXPECT_FALSE(slot.Pending());
    EXPECT_EQ(slot.Get(maker.Make(64)), QByteArray(8, '\0'));
    EXPECT_EQ(maker.makes.load(), 2);
    slot.Set(QByteArray());
    EXPECT_FALSE(slot.HasPicture());
}

// While one thread makes the picture: another asking waits for it, one that
// only looks sees the slot pending, and a picture let go of (or the slot
// set anew) meanwhile is the maker's alone: the slot does not keep it.
TEST(IrPictureSlot, WhatChangesWhileAPictureIsMadeIsWhatTheSlotKeeps)
{
    for (const bool letGo : {false, true}) {
        SCOPED_TRACE(letGo ? "let go of while made" : "left alone");
        IrPictureSlot slot;
        GatedMaker gate;
        slot.SetPending();
        QByteArray first, second;
        std::thread maker([&] { first = slot.Get([&gate](QByteArray& block) { gate.make(block); }); });
        gate.WaitStarted();
        EXPECT_TRUE(slot.Pending());
        EXPECT_TRUE(slot.HasPicture());
        if (letGo) {
            EXPECT_TRUE(slot.LetGo());
        }
        std::thread waiter([&] { second = slot.Get([&gate](QByteArray& block) { gate.make(block); }); });
        gate.Open();
        maker.join();
        waiter.join();
        EXPECT_EQ(first, QByteArray(16, 'g'));
        EXPECT_EQ(second, QByteArray(16, 'g'));
        // Let go of, the waiter made it again for itself and the slot keeps
        // that one.
        EXPECT_EQ(gate.makes.load(), letGo ? 2 : 1);
        EXPECT_FALSE(slot.Pending());
        EXPECT_EQ(slot.Held(), QByteArray(16, 'g'));
    }

    IrPictureSlot slot;
    GatedMaker gate;
    slot.SetPending();
    std::thread maker([&] { slot.Get([&gate](QByteArray& block) { gate.make(block); }); });
    gate.WaitStarted();
    slot.Set(QByteArray(4, 'x'));
    gate.Open();
    maker.join();
    EXPECT_EQ(slot.Held(), QByteArray(4, 'x')) << "set while made";
    EXPECT_FALSE(slot.Pending());
}

// A maker that fails (memory exhausted) leaves the picture pending and lets
// the next asker make it; the storage of a picture nobody reads any more is
// handed to the maker, the earlier picture as it was when there is nothing
// to make it from.
TEST(IrPictureSlot, AFailedMakingStaysPendingAndTheMakerGetsWhatWasHeld)
{
    IrPictureSlot slot;
    slot.SetPending();
    EXPECT_THROW(slot.Get([](QByteArray&) { throw std::runtime_error("no memory"); }), std::runtime_error);
    EXPECT_TRUE(slot.Pending());
    EXPECT_EQ(slot.Get([](QByteArray& block) { block = QByteArray(3, 'z'); }), QByteArray(3, 'z'));

    const char* storage = nullptr;
    {
        // Nobody else reads it: its storage comes to the maker.
        slot.SetPending();
        QByteArray came;
        slot.Get([&](QByteArray& block) {
            came = block;
            storage = block.constData();
        });
        EXPECT_EQ(came, QByteArray(3, 'z'));
    }
    EXPECT_EQ(slot.Held().constData(), storage) << "kept as it came";
}
