/*
 * Serves reads of an MP3 file from a copy of its first 16384 bytes, filled by the first read that
 * starts among them, and goes to the file for the rest.
 */
#include "metadata/mp3file.h"

#include "platform/errors.h"

#include <algorithm>
#include <cstring>

namespace vantuna {

void Mp3File::requireReadable() const
{
    if (m_file.kind() != ReadOnlyFile::Kind::Regular)
        throw IoError(
            QStringLiteral("Cannot open \"%1\": %2").arg(m_file.path(), m_file.failure()));
}

qint64 Mp3File::readAt(qint64 offset, char* data, qint64 length)
{
    requireReadable();
    if (offset < 0 || length <= 0)
        return 0;
    if (offset >= HeadLength)
        return m_file.readAt(offset, data, length);
    if (m_headLength < 0)
        m_headLength = m_file.readAt(0, m_head.data(), HeadLength);
    // In a large file, ten bytes from offset 16380 come as 4 from the copy and 6 from the file.
    const qint64 inHead = std::clamp<qint64>(m_headLength - offset, 0, length);
    std::memcpy(data, m_head.data() + offset, size_t(inHead));
    if (inHead == length || m_headLength < HeadLength)
        return inHead; // all asked for, or the end of the file
    return inHead + m_file.readAt(offset + inHead, data + inHead, length - inHead);
}

} // namespace vantuna
