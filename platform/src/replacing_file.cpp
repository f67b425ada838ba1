#include "platform/replacing_file.h"

#include "platform/system_error_text.h"

#include <cerrno>

namespace platform {

ReplacingFile::ReplacingFile(const QString& path) : m_scratch(path)
{
    // Named at once: it is written by name, by another writer. Held open
    // until the end: a scratch file no program holds is a leftover.
    if (!m_scratch.open(QIODevice::ReadWrite) || m_scratch.fileName().isEmpty()) {
        m_error = m_scratch.errorString();
        return;
    }
    m_open = true;
}

bool ReplacingFile::write(const QByteArray& bytes)
{
    if (!m_open)
        return false;
    errno = 0;
    m_scratch.seek(m_scratch.size());
    if (m_scratch.write(bytes) == bytes.size() && m_scratch.flush())
        return true;
    const int cause = errno;
    m_error = cause != 0 ? SystemErrorText(cause) : m_scratch.errorString();
    return false;
}

bool ReplacingFile::commit()
{
    if (!m_open)
        return false;
    m_open = false;
    if (m_scratch.commit())
        return true;
    m_error = m_scratch.errorString();
    return false;
}

} // namespace platform
