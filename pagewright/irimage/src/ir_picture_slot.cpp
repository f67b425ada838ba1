#include "irimage/ir_picture_slot.h"

#include <utility>

QByteArray IrPictureSlot::Get(const Maker& make) const
{
    std::unique_lock<std::mutex> lock(m_lock);
    m_madeSignal.wait(lock, [this] { return !m_making; });
    if (!m_pending)
        return m_picture;
    // This thread makes it; the picture held so far goes to the maker, whose
    // storage it may use again (nobody can take a new reference to it now).
    m_making = true;
    const std::uint64_t generation = m_generation;
    QByteArray block = std::move(m_picture);
    HoldLocked(QByteArray());
    lock.unlock();

    // Whatever happens while making (memory exhausted), those waiting are
    // let go of; a picture not made stays pending.
    struct Finish {
        const IrPictureSlot& slot;
        std::unique_lock<std::mutex>& lock;
        ~Finish()
        {
            if (!lock.owns_lock())
                lock.lock();
            slot.m_making = false;
            slot.m_madeSignal.notify_all();
        }
    } finish{*this, lock};
    make(block);
    lock.lock();
    if (generation == m_generation) {
        HoldLocked(block);
        m_pending = false;
    }
    return block;
}

void IrPictureSlot::HoldLocked(QByteArray picture) const
{
    m_picture = std::move(picture);
    m_heldBytes = std::size_t(m_picture.size());
}

QByteArray IrPictureSlot::Held() const
{
    const std::lock_guard<std::mutex> lock(m_lock);
    return m_picture;
}

std::size_t IrPictureSlot::HeldBytes() const { return m_heldBytes; }

bool IrPictureSlot::HasPicture() const { return m_pending || m_making || m_heldBytes != 0; }

bool IrPictureSlot::Pending() const { return m_pending || m_making; }

void IrPictureSlot::SetPending()
{
    const std::lock_guard<std::mutex> lock(m_lock);
    ++m_generation;
    m_pending = true;
}

void IrPictureSlot::Set(QByteArray picture)
{
    const std::lock_guard<std::mutex> lock(m_lock);
    ++m_generation;
    HoldLocked(std::move(picture));
    m_pending = false;
}

bool IrPictureSlot::LetGo()
{
    const std::lock_guard<std::mutex> lock(m_lock);
    if (m_making) {
        // The picture being made is the maker's alone once made.
        ++m_generation;
        m_pending = true;
        return true;
    }
    if (m_pending || m_picture.isEmpty())
        return false;
    ++m_generation;
    HoldLocked(QByteArray());
    m_pending = true;
    return true;
}

IrPictureSlot::State IrPictureSlot::Save() const
{
    std::unique_lock<std::mutex> lock(m_lock);
    m_madeSignal.wait(lock, [this] { return !m_making; });
    return State{m_picture, m_pending.load()};
}

void IrPictureSlot::Restore(State state)
{
    const std::lock_guard<std::mutex> lock(m_lock);
    ++m_generation;
    HoldLocked(std::move(state.picture));
    m_pending = state.pending;
}
