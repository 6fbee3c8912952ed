#pragma once

#include "metadata/mp3types.h"

#include <QString>

#include <array>
#include <cstdint>

namespace vantuna {

class Mp3File;

// Hertz, by IdBit then FreqIndex.
inline constexpr std::array<std::array<std::uint16_t, 3>, 2> FrequencyTable = {{
    {22050, 24000, 16000},
    {44100, 48000, 32000},
}};

// Bits per second, by IdBit, then Layer - 1, then BitrateIndex; free format (0) and 15 hold 0.
inline constexpr std::array<std::array<std::array<std::int32_t, 16>, 3>, 2> BitrateTable = {{
    {{
        {0, 32000, 48000, 56000, 64000, 80000, 96000, 112000, 128000, 144000, 160000, 176000,
         192000, 224000, 256000, 0},
        {0, 8000, 16000, 24000, 32000, 40000, 48000, 56000, 64000, 80000, 96000, 112000, 128000,
         144000, 160000, 0},
        {0, 8000, 16000, 24000, 32000, 40000, 48000, 56000, 64000, 80000, 96000, 112000, 128000,
         144000, 160000, 0},
    }},
    {{
        {0, 32000, 64000, 96000, 128000, 160000, 192000, 224000, 256000, 288000, 320000, 352000,
         384000, 416000, 448000, 0},
        {0, 32000, 48000, 56000, 64000, 80000, 96000, 112000, 128000, 160000, 192000, 224000,
         256000, 320000, 384000, 0},
        {0, 32000, 40000, 48000, 56000, 64000, 80000, 96000, 112000, 128000, 160000, 192000, 224000,
         256000, 320000, 0},
    }},
}};

// Milliseconds per frame at the MPEG-1 frequencies, by Layer - 1 then FreqIndex.
inline constexpr std::array<std::array<float, 3>, 3> FrameDurationTable = {{
    {8.707483f, 8.0f, 12.0f},
    {26.12245f, 24.0f, 36.0f},
    {26.12245f, 24.0f, 36.0f},
}};

extern const std::array<QString, 4> ModeNames;

// 32 characters "0" and "1", bit 31 first.
QString IntToBitString(std::uint32_t value);

// Reads the text from the right with the weights 1, 2, 4 ... 128, adding in byte arithmetic;
// a digit above 1 counts with its value, and a character that is no digit raises ConvertError.
std::uint8_t BitStringToByte(const QString& bits);

// Finds and decodes the first frame header of the file CurrentFile names, relative to the
// current folder. False when none is found or the first one found has no bitrate; a file that
// cannot be opened or read raises IoError.
bool ReadMpegHeader(const TSearchRec& CurrentFile, TMpegHeaderInfo& MpegHeaderInfo);
// The same for a file the caller opened, by the size its descriptor gives.
bool ReadMpegHeader(Mp3File& file, TMpegHeaderInfo& MpegHeaderInfo);

// The bitrate in bit/s that the Info dialog shows and the import stores (as kbit/s).
std::int32_t ShownBitrate(const TMpegHeaderInfo& MpegHeaderInfo);

// Where the header search takes its bytes from, so that it can run over memory as well.
class ByteSource
{
public:
    virtual ~ByteSource() = default;
    // Up to length bytes from offset on; fewer near the end, none past it.
    virtual qint64 readAt(qint64 offset, char* data, qint64 length) = 0;
};

class MemorySource final : public ByteSource
{
public:
    MemorySource(const char* data, qint64 size) : m_data(data), m_size(size) {}
    qint64 readAt(qint64 offset, char* data, qint64 length) override;

private:
    const char* m_data;
    qint64 m_size;
};

// ReadMpegHeader over any source; size stands for the file's length.
bool FindMpegHeader(ByteSource& source, qint64 size, TMpegHeaderInfo& MpegHeaderInfo);

} // namespace vantuna
