// l3dec SOURCE TARGET.wav [switches]: decodes an MPEG audio file into a 16-bit PCM WAV file at
// the stream's own rate and channel count. Exits with 0 on success, 1 on a failed decode and 2
// on a wrong command line; every failure is explained on standard error.

#include "wavwriter.h"

#include <mpg123.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

int failure(const std::string& message)
{
    std::fprintf(stderr, "l3dec: %s\n", message.c_str());
    return 1;
}

struct HandleCloser
{
    void operator()(mpg123_handle* h) const
    {
        mpg123_close(h);
        mpg123_delete(h);
    }
};
using Handle = std::unique_ptr<mpg123_handle, HandleCloser>;

// A readable regular file, or the reason why not.
std::string unreadableReason(const std::string& source)
{
    std::error_code error;
    if (std::filesystem::is_directory(source, error))
        return "is a folder";
    std::FILE* f = std::fopen(source.c_str(), "rb");
    if (!f)
        return std::strerror(errno);
    std::fclose(f);
    return {};
}

int decode(const std::string& source, const std::string& target)
{
    if (const std::string reason = unreadableReason(source); !reason.empty())
        return failure("cannot read " + source + ": " + reason);

    int error = MPG123_OK;
    Handle mh(mpg123_new(nullptr, &error));
    if (!mh)
        return failure(std::string("cannot start the decoder: ") + mpg123_plain_strerror(error));
    mpg123_param(mh.get(), MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    // Whatever the stream's rate and channels, the samples come as signed 16 bits.
    mpg123_format_none(mh.get());
    const long* rates = nullptr;
    std::size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    for (std::size_t i = 0; i < rateCount; ++i)
        mpg123_format(mh.get(), rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);

    if (mpg123_open(mh.get(), source.c_str()) != MPG123_OK)
        return failure("cannot read " + source + ": " + mpg123_strerror(mh.get()));
    long rate = 0;
    int channels = 0;
    int encoding = 0;
    if (mpg123_getformat(mh.get(), &rate, &channels, &encoding) != MPG123_OK)
        return failure(source + " is not an MPEG audio file");

    l3dec::WavWriter wav{std::filesystem::path(target)};
    if (!wav.open(channels, rate))
        return failure(wav.error());

    std::vector<unsigned char> buffer(mpg123_outblock(mh.get()));
    std::size_t total = 0;
    for (;;) {
        std::size_t done = 0;
        const int result = mpg123_read(mh.get(), buffer.data(), buffer.size(), &done);
        if (!wav.write(buffer.data(), done))
            return failure(wav.error());
        total += done;
        if (result == MPG123_DONE)
            break;
        if (result == MPG123_NEW_FORMAT) {
            long newRate = 0;
            int newChannels = 0;
            mpg123_getformat(mh.get(), &newRate, &newChannels, &encoding);
            if (newRate != rate || newChannels != channels)
                return failure(source + ": the sample rate or the channels change inside the "
                                        "file, which one WAV file cannot hold");
            continue;
        }
        if (result != MPG123_OK)
            return failure("cannot decode " + source + ": " + mpg123_strerror(mh.get()));
    }
    if (total == 0)
        return failure(source + " holds no MPEG audio");
    if (!wav.commit())
        return failure(wav.error());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: l3dec SOURCE TARGET.wav [switches]\n");
        return 2;
    }
    // No switch changes the output: the WAV always keeps the stream's own format.
    for (int i = 3; i < argc; ++i)
        std::fprintf(stderr, "l3dec: switch %s ignored\n", argv[i]);
#if MPG123_API_VERSION < 46
    mpg123_init();
#endif
    return decode(argv[1], argv[2]);
}
