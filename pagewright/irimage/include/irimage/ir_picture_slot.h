// The colour picture an infrared image object shows, as one owner of its
// making and its reading.
//
// The picture is made from the image holder when it is first asked for
// (a page shown, printed or exported), on whichever thread asks: the
// first asker makes it, outside the slot's lock, and any other asking
// meanwhile waits for that picture rather than making another. Once made,
// the picture's bytes never change: every reader takes its own reference to
// them (a byte array shares its storage; a copy costs a reference count,
// under a lock held for no more than that) and draws from it for as long as
// it likes, whatever the slot holds meanwhile. Letting go of the picture
// (a print's pages printed, the screen's bound passed) drops the slot's
// reference only; a reader still drawing keeps its bytes alive. Whether
// there is a picture, pending or made, and its size are read without the
// lock (the window asks them at every update of its commands).
#pragma once

#include <QByteArray>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>

class IrPictureSlot {
public:
    // Makes the picture into block, which comes holding the picture held
    // before (if any): the maker may write over its storage when nothing
    // else shares it, and leaves in block what the slot is to hold (the
    // earlier picture, as it came, when there is nothing to make it from).
    using Maker = std::function<void(QByteArray& block)>;

    IrPictureSlot() = default;
    IrPictureSlot(const IrPictureSlot&) = delete;
    IrPictureSlot& operator=(const IrPictureSlot&) = delete;

    // The picture: made now when it is pending (by make, on this thread),
    // or, while another thread makes it, the one that thread makes.
    QByteArray Get(const Maker& make) const;
    // The picture as held now, made or not (empty while pending and never
    // made, or let go of).
    QByteArray Held() const;
    // The bytes of the picture held now.
    std::size_t HeldBytes() const;

    // A picture is made, or is to be made when asked for.
    bool HasPicture() const;
    // The picture is to be made when next asked for.
    bool Pending() const;

    // The picture is made again when next asked for; what is held stays
    // until then (read meanwhile, or its storage used again).
    void SetPending();
    // The picture is picture (a blank one, or nothing), not pending.
    void Set(QByteArray picture);
    // Lets go of a made picture, to be made again, the same, when next asked
    // for; a picture being made is not kept once made. False (and nothing
    // done) when there was no made picture to let go of.
    bool LetGo();

    // What the slot holds, to be put back whole (work that shows another
    // picture for a while).
    struct State {
        QByteArray picture;
        bool pending = false;
    };
    State Save() const;
    void Restore(State state);

private:
    // Sets the picture held; the lock is held.
    void HoldLocked(QByteArray picture) const;

    mutable std::mutex m_lock;
    mutable std::condition_variable m_madeSignal;
    // Written under the lock; the flags and the size also read without it.
    mutable QByteArray m_picture;
    mutable std::atomic<std::size_t> m_heldBytes{0};
    mutable std::atomic<bool> m_pending{false};
    mutable std::atomic<bool> m_making{false};
    // Raised by every change of what is to be shown: a picture made from
    // what has changed since is not kept.
    mutable std::uint64_t m_generation = 0;
};
