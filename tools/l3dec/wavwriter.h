#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

namespace l3dec {

// A 16-bit PCM WAV file written under a temporary name in the target's folder and renamed to
// the target only when complete, so a failed run never leaves a half-written target behind.
// Only a missing target or a regular file is written; links to one are followed. A file there
// already is replaced only where it could be opened for writing, and never when it has other
// names that the rename would part from it.
class WavWriter
{
public:
    explicit WavWriter(std::filesystem::path target);
    ~WavWriter(); // removes the temporary file unless committed
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    // false with error() set when the temporary file cannot be created.
    bool open(int channels, long rate);
    bool write(const unsigned char* data, std::size_t bytes);
    // Completes the header and renames the file to the target.
    bool commit();

    const std::string& error() const { return m_error; }

private:
    bool writeHeader(std::uint32_t dataBytes);
    bool fail(const std::string& what);

    std::filesystem::path m_target;
    std::filesystem::path m_resolved; // m_target with its links followed
    std::filesystem::path m_temporary;
    std::FILE* m_file = nullptr;
    int m_channels = 0;
    long m_rate = 0;
    std::uint64_t m_dataBytes = 0;
    bool m_committed = false;
    std::string m_error;
};

} // namespace l3dec
