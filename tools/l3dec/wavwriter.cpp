#include "wavwriter.h"

#include <cerrno>
#include <cstring>
#include <random>
#include <system_error>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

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

const char* kindName(std::filesystem::file_type type)
{
    using std::filesystem::file_type;
    switch (type) {
    case file_type::directory:
        return "a folder";
    case file_type::fifo:
        return "a FIFO";
    case file_type::character:
    case file_type::block:
        return "a device";
    case file_type::socket:
        return "a socket";
    default:
        return "not a regular file";
    }
}

// The file a target names once its links are followed: a link is written through, never
// replaced by the rename. Empty with the reason when the end of the chain is neither missing
// nor a regular file.
std::filesystem::path followLinks(std::filesystem::path path, std::string& reason)
{
    namespace fs = std::filesystem;
    for (int hops = 0;; ++hops) {
        std::error_code error;
        const fs::file_status status = fs::symlink_status(path, error);
        if (status.type() == fs::file_type::not_found)
            return path;
        if (error) {
            reason = error.message();
            return {};
        }
        if (status.type() == fs::file_type::regular)
            return path;
        if (status.type() != fs::file_type::symlink) {
            reason = hops == 0 ? std::string("is ") + kindName(status.type())
                               : "leads to " + path.string() + ", " + kindName(status.type());
            return {};
        }
        if (hops == 40) {
            reason = "too many links";
            return {};
        }
        const fs::path to = fs::read_symlink(path, error);
        if (error) {
            reason = error.message();
            return {};
        }
        path = to.is_absolute() ? to : path.parent_path() / to;
    }
}

// Why a file already there may not be replaced, empty when it may or when there is none. The
// rename asks only the folder's leave, so the file's own is asked as an open for writing would.
std::string replaceRefusal(const std::filesystem::path& file)
{
#ifdef _WIN32
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::file_status status = fs::status(file, error);
    if (status.type() == fs::file_type::not_found)
        return {};
    if (error)
        return error.message();
    if ((status.permissions() & fs::perms::owner_write) == fs::perms::none)
        return std::strerror(EACCES);
    std::uintmax_t names = fs::hard_link_count(file, error);
    if (error)
        names = 1;
#else
    struct stat st;
    if (::stat(file.c_str(), &st) != 0)
        return errno == ENOENT ? std::string() : std::strerror(errno);
    if (::faccessat(AT_FDCWD, file.c_str(), W_OK, AT_EACCESS) != 0)
        return std::strerror(errno);
    // Root may write any file, yet its own file made read-only was made so on purpose.
    if (st.st_uid == ::geteuid() && (st.st_mode & S_IWUSR) == 0)
        return std::strerror(EACCES);
    const std::uintmax_t names = st.st_nlink;
#endif
    // The rename would split this name off the file's other ones, which would keep the old sound.
    if (names > 1)
        return "it has " + std::to_string(names) +
               " names (hard links), and replacing it would split it from the others; remove "
               "it or its other names first";
    return {};
}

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
    std::string reason;
    m_resolved = followLinks(m_target, reason);
    if (m_resolved.empty())
        return fail("cannot write " + m_target.string() + ": " + reason);
    if (reason = replaceRefusal(m_resolved); !reason.empty())
        return fail("cannot write " + m_target.string() + ": " + reason);
    std::random_device random;
    const std::filesystem::path folder = m_resolved.parent_path();
    for (int attempt = 0; attempt < 20 && !m_file; ++attempt) {
        const std::string name = "." + m_resolved.filename().string() + "." +
                                 std::to_string(random() % 1000000) + ".part";
        m_temporary = folder.empty() ? std::filesystem::path(name) : folder / name;
        // "x": never open a file that is already there.
        m_file = std::fopen(m_temporary.string().c_str(), "wbx");
        if (!m_file && errno != EEXIST)
            break;
    }
    if (!m_file) {
        const std::string reason = std::strerror(errno);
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
    m_file = nullptr;
    if (!flushed || !closed)
        return fail("cannot write " + m_target.string() + ": " + std::strerror(errno));
    // Something other than a file may have taken the place meanwhile.
    std::string reason;
    if (followLinks(m_resolved, reason) != m_resolved)
        return fail("cannot write " + m_target.string() + ": " +
                    (reason.empty() ? "it was replaced by a link meanwhile" : reason));
    if (reason = replaceRefusal(m_resolved); !reason.empty())
        return fail("cannot write " + m_target.string() + ": " + reason);
    std::error_code error;
    std::filesystem::rename(m_temporary, m_resolved, error);
    if (error)
        return fail("cannot write " + m_target.string() + ": " + error.message());
    m_committed = true;
    return true;
}

} // namespace l3dec
