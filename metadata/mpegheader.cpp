#include "metadata/mpegheader.h"

#include "metadata/mp3file.h"
#include "platform/errors.h"
#include "platform/text.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace vantuna {

const std::array<QString, 4> ModeNames = {
    QStringLiteral("Stereo"),
    QStringLiteral("Joint Stereo"),
    QStringLiteral("Dual Channel"),
    QStringLiteral("Mono"),
};

QString IntToBitString(std::uint32_t value)
{
    QString bits(32, QLatin1Char('0'));
    for (int i = 0; i < 32; ++i)
        if (value & (std::uint32_t(1) << (31 - i)))
            bits[i] = QLatin1Char('1');
    return bits;
}

std::uint8_t BitStringToByte(const QString& bits)
{
    std::uint8_t sum = 0;
    std::uint8_t weight = 1;
    for (qsizetype i = bits.size() - 1; i >= 0; --i) {
        const char16_t c = bits.at(i).unicode();
        if (c < u'0' || c > u'9')
            throw ConvertError(QStringLiteral("'%1' is not a valid integer value").arg(bits.at(i)));
        sum = std::uint8_t(sum + weight * (c - u'0'));
        weight = std::uint8_t(weight * 2);
    }
    return sum;
}

std::int32_t ShownBitrate(const TMpegHeaderInfo& MpegHeaderInfo)
{
    return MpegHeaderInfo.Bitrate;
}

qint64 MemorySource::readAt(qint64 offset, char* data, qint64 length)
{
    if (offset < 0 || offset >= m_size || length <= 0)
        return 0;
    const qint64 n = std::min(length, m_size - offset);
    std::memcpy(data, m_data + offset, size_t(n));
    return n;
}

namespace {

constexpr qint64 ScanLength = 10000;
constexpr qint64 LastScanOffset = 9999;
constexpr qint64 RiffHeaderOffset = 72;
// The average bitrates a frame count may give, in kbit/s.
constexpr double MinAverageKbps = 8;
constexpr double MaxAverageKbps = 640;
// Enough of a frame to hold its Xing, Info or VBRI header.
constexpr qint64 FrameProbeLength = 64;
// The bytes from the search's start on that the whole search can look at: the scan's
// sync positions 1 to 9999 and the start of the frame found at each.
constexpr qint64 WindowLength = LastScanOffset + FrameProbeLength + 1;

// Bytes of the file from start on, as far as they were read.
struct Window
{
    qint64 start = 0;
    qint64 length = 0;
    std::array<std::uint8_t, WindowLength> bytes;

    bool has(qint64 offset, qint64 count) const
    {
        return offset >= start && count >= 0 && offset - start <= length - count;
    }
    const std::uint8_t* at(qint64 offset) const { return bytes.data() + (offset - start); }

    void fill(ByteSource& source, qint64 from)
    {
        start = from;
        length = source.readAt(from, reinterpret_cast<char*>(bytes.data()), WindowLength);
    }
};

std::uint32_t bigEndian32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 |
           std::uint32_t(p[3]);
}

// The offset where the audio search starts: after an ID3v2 tag, or 0 when the file has none.
// -1 when the tag claims to run past the end of the file.
qint64 audioStart(const Window& w, qint64 size)
{
    if (!w.has(0, 10))
        return 0;
    const std::uint8_t* h = w.at(0);
    if (h[0] != 'I' || h[1] != 'D' || h[2] != '3' || h[3] == 0xFF || h[4] == 0xFF)
        return 0;
    if ((h[6] | h[7] | h[8] | h[9]) & 0x80)
        return 0; // not a syncsafe size: no tag
    const qint64 body = qint64(h[6]) << 21 | qint64(h[7]) << 14 | qint64(h[8]) << 7 | h[9];
    const bool footer = h[5] & 0x10;
    const qint64 end = 10 + body + (footer ? 10 : 0);
    return end > size ? -1 : end;
}

struct Candidate
{
    qint64 offset;
    std::uint8_t raw[4];
};

// Decodes the four bytes, writing the header fields whether they pass or not. A field is bits
// first to last of the value's bit string (IntToBitString, bit 31 first) weighed as
// BitStringToByte does; every field is at most 8 bits wide, so shifts give the same bytes
// without building a string for each of the thousands of candidates in a file's first bytes.
bool testCandidate(const Candidate& c, TMpegHeaderInfo& info)
{
    const std::uint32_t value = std::uint32_t(c.raw[0]) | std::uint32_t(c.raw[1]) << 8 |
                                std::uint32_t(c.raw[2]) << 16 | std::uint32_t(c.raw[3]) << 24;
    const auto field = [value](int first, int last) {
        return std::uint8_t((value >> (32 - last)) & ((1u << (last - first + 1)) - 1));
    };
    const std::uint8_t syncLow = field(25, 32);
    const std::uint8_t syncHigh = field(17, 20);
    info.IdBit = field(21, 21);
    info.Layer = std::uint8_t(4 - field(22, 23));
    info.BitrateIndex = field(9, 12);
    info.FreqIndex = field(13, 14);
    info.Mode = field(1, 2);
    return syncLow == 255 && syncHigh == 15 && info.Layer >= 1 && info.Layer <= 3 &&
           info.FreqIndex <= 2;
}

bool candidateAt(const Window& w, qint64 offset, Candidate& c)
{
    if (!w.has(offset, 4))
        return false; // a header cut off by the end of the file is none
    c.offset = offset;
    std::memcpy(c.raw, w.at(offset), 4);
    return true;
}

int samplesPerFrame(const TMpegHeaderInfo& info)
{
    if (info.Layer == 1)
        return 384;
    if (info.Layer == 3 && info.IdBit == 0)
        return 576;
    return 1152;
}

// The real length of the frame at c, padding included, as opposed to the nominal FrameLength.
qint64 frameBytes(const Candidate& c, const TMpegHeaderInfo& info)
{
    const qint64 bitrate = BitrateTable[info.IdBit][info.Layer - 1][info.BitrateIndex];
    const qint64 frequency = FrequencyTable[info.IdBit][info.FreqIndex];
    const qint64 padding = (c.raw[2] >> 1) & 1;
    if (info.Layer == 1)
        return (12 * bitrate / frequency + padding) * 4;
    if (info.Layer == 3 && info.IdBit == 0)
        return 72 * bitrate / frequency + padding;
    return 144 * bitrate / frequency + padding;
}

struct FrameCount
{
    TFrameCountHeader kind = TFrameCountHeader::None;
    std::uint32_t frames = 0;
    std::uint32_t bytes = 0; // 0 when the header gives none
};

// The Xing, Info or VBRI header of the frame at c, read only from what the window holds.
FrameCount readFrameCount(const Window& w, const Candidate& c, const TMpegHeaderInfo& info)
{
    FrameCount result;
    const qint64 sideInfo =
        info.IdBit == 1 ? (info.Mode == 3 ? 17 : 32) : (info.Mode == 3 ? 9 : 17);
    // Some writers count the frame's CRC before the header, some do not: try both places.
    const bool crc = (c.raw[1] & 0x01) == 0;
    for (const qint64 shift : {0, 2}) {
        if (shift == 2 && !crc)
            break;
        const qint64 at = c.offset + 4 + sideInfo + shift;
        if (!w.has(at, 8))
            continue;
        const std::uint8_t* p = w.at(at);
        const bool xing = std::memcmp(p, "Xing", 4) == 0;
        if (!xing && std::memcmp(p, "Info", 4) != 0)
            continue;
        const std::uint32_t flags = bigEndian32(p + 4);
        qint64 field = at + 8;
        if (!(flags & 0x1) || !w.has(field, 4))
            return result; // no frame count: the nominal values stand
        result.frames = bigEndian32(w.at(field));
        field += 4;
        if ((flags & 0x2) && w.has(field, 4))
            result.bytes = bigEndian32(w.at(field));
        result.kind = xing ? TFrameCountHeader::Xing : TFrameCountHeader::Info;
        return result;
    }
    const qint64 vbri = c.offset + 4 + 32;
    if (w.has(vbri, 18) && std::memcmp(w.at(vbri), "VBRI", 4) == 0) {
        result.bytes = bigEndian32(w.at(vbri + 10));
        result.frames = bigEndian32(w.at(vbri + 14));
        result.kind = TFrameCountHeader::Vbri;
    }
    return result;
}

bool decode(const Window& w, const Candidate& c, qint64 audioSize, qint64 size,
            TMpegHeaderInfo& info)
{
    const double frequency = FrequencyTable[info.IdBit][info.FreqIndex];
    const std::int32_t bitrate = BitrateTable[info.IdBit][info.Layer - 1][info.BitrateIndex];
    const double frameLength = info.Layer == 1
                                   ? BitrateTable[info.IdBit][0][info.BitrateIndex] * 48 / frequency
                                   : bitrate * 144.0 / frequency;
    info.FrameLength = frameLength;
    if (frameLength == 0)
        return false;
    info.MsPerFrame = float(double(FrameDurationTable[info.Layer - 1][info.FreqIndex]) *
                            FrequencyTable[1][info.FreqIndex] / frequency);
    double playTime = double(audioSize) / frameLength * 0.001 * double(info.MsPerFrame);
    std::int32_t shownBitrate = bitrate;

    const FrameCount count = readFrameCount(w, c, info);
    info.FrameCountHeader = TFrameCountHeader::None;
    info.Vbr = false;
    if (count.kind != TFrameCountHeader::None && count.frames > 0) {
        // A variable-rate file's first frame says nothing of the rest: the header's frame count
        // gives the play time, and the audio bytes over it the bitrate. The frame that carries
        // the header holds no audio and is counted in neither.
        const double countedTime = double(count.frames) * samplesPerFrame(info) / frequency;
        const qint64 streamBytes = count.bytes > 0 ? qint64(count.bytes) : size - c.offset;
        const qint64 audioBytes = std::max<qint64>(0, streamBytes - frameBytes(c, info));
        const double kbps = std::round(double(audioBytes) * 8 / countedTime / 1000);
        // No real stream averages outside what MPEG audio can carry: such a count is damaged
        // or crafted, and the first frame's own values are the better guess.
        if (kbps >= MinAverageKbps && kbps <= MaxAverageKbps) {
            playTime = countedTime;
            shownBitrate = std::int32_t(kbps * 1000);
            info.FrameCountHeader = count.kind;
            info.Vbr = count.kind != TFrameCountHeader::Info;
        }
    }
    info.PlayTime = playTime;
    info.Bitrate = shownBitrate;

    const long long seconds = std::llround(playTime);
    info.Minutes = PadText(QString::number(seconds / 60), 2, 2, QStringLiteral("0"));
    info.Seconds = PadText(QString::number(seconds % 60), 2, 2, QStringLiteral("0"));
    return true;
}

bool isSyncPair(const std::uint8_t* p)
{
    return p[0] == 255 && p[1] > 240 && p[1] < 255;
}

} // namespace

bool FindMpegHeader(ByteSource& source, qint64 size, TMpegHeaderInfo& MpegHeaderInfo)
{
    // One window holds every byte the search looks at, so that the scan and the candidates
    // cost one read (two after an ID3v2 tag).
    Window w;
    w.fill(source, 0);
    const qint64 start = audioStart(w, size);
    if (start < 0)
        return false;
    if (start > 0)
        w.fill(source, start);
    const qint64 audioSize = size - start;

    Candidate c;
    qint64 first = start;
    if (w.has(start, 4) && std::memcmp(w.at(start), "RIFF", 4) == 0)
        first = start + RiffHeaderOffset;
    if (candidateAt(w, first, c) && testCandidate(c, MpegHeaderInfo))
        return decode(w, c, audioSize, size, MpegHeaderInfo);

    // The scan buffer holds up to 10000 bytes from start + 1; a sync pair must lie within it.
    const qint64 buffered = std::clamp<qint64>(w.length - 1, 0, ScanLength);
    const qint64 lastSync = std::min<qint64>(LastScanOffset, buffered - 1);
    for (qint64 p = 1; p <= lastSync; ++p) {
        if (!isSyncPair(w.at(start + p)))
            continue;
        if (candidateAt(w, start + p, c) && testCandidate(c, MpegHeaderInfo))
            return decode(w, c, audioSize, size, MpegHeaderInfo);
    }
    return false;
}

bool ReadMpegHeader(const TSearchRec& CurrentFile, TMpegHeaderInfo& MpegHeaderInfo)
{
    Mp3File file(CurrentFile.Name);
    file.requireReadable();
    return FindMpegHeader(file, CurrentFile.Size, MpegHeaderInfo);
}

bool ReadMpegHeader(Mp3File& file, TMpegHeaderInfo& MpegHeaderInfo)
{
    file.requireReadable();
    return FindMpegHeader(file, file.size(), MpegHeaderInfo);
}

} // namespace vantuna
