// The frame header search over any bytes, as the file's first bytes.

#include "metadata/mpegheader.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

using namespace vantuna;

namespace {

void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

void search(const char* data, qint64 length, qint64 size)
{
    MemorySource source(data, length);
    TMpegHeaderInfo info;
    if (!FindMpegHeader(source, size, info))
        return;
    check(info.Layer >= 1 && info.Layer <= 3);
    check(info.IdBit <= 1 && info.FreqIndex <= 2 && info.Mode <= 3);
    check(info.BitrateIndex >= 1 && info.BitrateIndex <= 14);
    check(info.FrameLength > 0 && info.MsPerFrame > 0);
    check(std::isfinite(info.PlayTime) && info.PlayTime >= 0);
    check(ShownBitrate(info) >= 0);
    check(info.Seconds.size() == 2 && info.Minutes.size() >= 2);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const char* bytes = reinterpret_cast<const char*>(data);
    const qint64 length = qint64(size);
    search(bytes, length, length);
    // The size the file search found may be stale: larger or smaller than what can be read.
    search(bytes, length, length + (length > 0 ? data[0] * 4099 : 1));
    search(bytes, length, length / 2);
    return 0;
}
