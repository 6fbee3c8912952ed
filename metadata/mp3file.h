#pragma once

#include "metadata/mpegheader.h"
#include "platform/fileopen.h"

#include <array>

namespace vantuna {

// An MP3 file as the import reads it: opened once, its first bytes read once and shared by the
// header search and the tag, which of a small file lies among them.
class Mp3File final : public ByteSource
{
public:
    explicit Mp3File(const QString& path) : m_file(path) {}

    const ReadOnlyFile& file() const { return m_file; }
    qint64 size() const { return m_file.size(); }
    // IoError naming the file when it is no regular file that can be read.
    void requireReadable() const;

    qint64 readAt(qint64 offset, char* data, qint64 length) override;

private:
    // More than the header search looks at from the start, and the whole of most test files.
    static constexpr qint64 HeadLength = 16384;

    ReadOnlyFile m_file;
    qint64 m_headLength = -1; // not read yet
    std::array<char, HeadLength> m_head;
};

} // namespace vantuna
