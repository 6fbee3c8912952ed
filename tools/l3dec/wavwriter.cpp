/*
 * Streams 16-bit PCM to disk without knowing its length in advance. open() creates the temporary
 * file and writes a header with length zero, write() appends samples and counts them in
 * m_dataBytes, and commit() rewrites the header with the real count before renaming. The calls
 * must come in that order, since the later ones need the m_file that open() leaves. Failures go
 * through fail(), which stores the text and returns false.
 */
#include "wavwriter.h"

#include <cerrno>
#include <cstring>
#include <random>
#include <system_error>

namespace l3dec {

namespace {

// Low byte first on any host, as WAV requires: 44100 (0xAC44) is stored as 44 AC.
void put16(unsigned char* p, std::uint32_t v)
{
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}

void put32(unsigned char* p, std::uint32_t v)
{
    put16(p, v & 0xFFFF);
    put16(p + 2, v >> 16);
}

constexpr std::size_t HeaderSize = 44;
// RIFF sizes are 32-bit: the data may not push the whole file past 4 GiB.
constexpr std::uint64_t MaxDataBytes = 0xFFFFFFFFull - (HeaderSize - 8);

} // namespace

WavWriter::WavWriter(std::filesystem::path target) : m_target(std::move(target)) {}

WavWriter::~WavWriter()
{
    if (m_file)
        std::fclose(m_file);
    // Runs after the close because some platforms refuse to remove an open file.
    if (!m_committed && !m_temporary.empty()) {
        std::error_code ignored;
        std::filesystem::remove(m_temporary, ignored);
    }
}

bool WavWriter::fail(const std::string& what)
{
    m_error = what;
    return false;
}

bool WavWriter::open(int channels, long rate)
{
    m_channels = channels;
    m_rate = rate;
    std::random_device random;
    const std::filesystem::path folder = m_target.parent_path();
    for (int attempt = 0; attempt < 20 && !m_file; ++attempt) {
        const std::string name =
            "." + m_target.filename().string() + "." + std::to_string(random() % 1000000) + ".part";
        m_temporary = folder.empty() ? std::filesystem::path(name) : folder / name;
        // "x": never open a file that is already there.
        m_file = std::fopen(m_temporary.string().c_str(), "wbx");
        // Only a name collision is worth another random name; other errors would just repeat.
        if (!m_file && errno != EEXIST)
            break;
    }
    if (!m_file) {
        const std::string reason = std::strerror(errno);
        // An empty path keeps the destructor from removing a file this object did not create.
        m_temporary.clear();
        return fail("cannot write " + m_target.string() + ": " + reason);
    }
    return writeHeader(0);
}

bool WavWriter::writeHeader(std::uint32_t dataBytes)
{
    unsigned char h[HeaderSize];
    const std::uint32_t blockAlign = static_cast<std::uint32_t>(m_channels) * 2;
    std::memcpy(h, "RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 1000 data bytes give 1036.
    put32(h + 4, dataBytes + HeaderSize - 8);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    put32(h + 16, 16);
    put16(h + 20, 1); // PCM
    put16(h + 22, static_cast<std::uint32_t>(m_channels));
    put32(h + 24, static_cast<std::uint32_t>(m_rate));
    put32(h + 28, static_cast<std::uint32_t>(m_rate) * blockAlign);
    put16(h + 32, blockAlign);
    put16(h + 34, 16);
    std::memcpy(h + 36, "data", 4);
    put32(h + 40, dataBytes);
    // Leaves the position just past the header, where the first write() continues.
    if (std::fseek(m_file, 0, SEEK_SET) != 0 || std::fwrite(h, 1, HeaderSize, m_file) != HeaderSize)
        return fail("cannot write " + m_target.string() + ": " + std::strerror(errno));
    return true;
}

bool WavWriter::write(const unsigned char* data, std::size_t bytes)
{
    // Checked before writing, so the total always fits the 32-bit cast in commit().
    if (m_dataBytes + bytes > MaxDataBytes)
        return fail("cannot write " + m_target.string() + ": the audio is too long for a WAV file");
    if (bytes && std::fwrite(data, 1, bytes, m_file) != bytes)
        return fail("cannot write " + m_target.string() + ": " + std::strerror(errno));
    m_dataBytes += bytes;
    return true;
}

bool WavWriter::commit()
{
    if (!writeHeader(static_cast<std::uint32_t>(m_dataBytes)))
        return false;
    const bool flushed = std::fflush(m_file) == 0;
    const bool closed = std::fclose(m_file) == 0;
    // Cleared even on failure, so the destructor does not close it twice.
    m_file = nullptr;
    if (!flushed || !closed)
        return fail("cannot write " + m_target.string() + ": " + std::strerror(errno));
    std::error_code error;
    std::filesystem::rename(m_temporary, m_target, error);
    if (error)
        return fail("cannot write " + m_target.string() + ": " + error.message());
    m_committed = true;
    return true;
}

} // namespace l3dec
