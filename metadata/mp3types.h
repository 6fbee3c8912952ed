#pragma once

#include <QDateTime>
#include <QString>

#include <array>
#include <cstdint>

namespace vantuna {

// The file-search record of the file being worked on: Name is the bare name, opened relative
// to the process's current folder.
struct TSearchRec
{
    QString Name;
    qint64 Size = 0;
    int Attr = 0;
    QDateTime Time;
};

// The frame-count header that the deciding frame carries, if any.
enum class TFrameCountHeader : std::uint8_t
{
    None,
    Xing,
    Info,
    Vbri
};

// The decoded first frame header of CurrentFile.
struct TMpegHeaderInfo
{
    std::uint8_t Layer = 0;
    std::uint8_t IdBit = 0;
    std::uint16_t Mode = 0;
    std::uint16_t FreqIndex = 0;
    QString Minutes;
    QString Seconds;
    std::int32_t BitrateIndex = 0;
    float MsPerFrame = 0;
    double PlayTime = 0;
    double FrameLength = 0;

    // The bitrate in bit/s to show and store: the first frame's own for a plain file, the
    // average over the file when a frame-count header gave the play time.
    std::int32_t Bitrate = 0;
    TFrameCountHeader FrameCountHeader = TFrameCountHeader::None;
    bool Vbr = false; // a Xing or VBRI header: the frames need not share one bitrate
};

// The one 128-byte copy of an ID3v1 tag, laid out as in the file.
struct TTagBuffer
{
    static constexpr int MarkerOffset = 0, MarkerLength = 3;
    static constexpr int TitleOffset = 3, TitleLength = 30;
    static constexpr int ArtistOffset = 33, ArtistLength = 30;
    static constexpr int AlbumOffset = 63, AlbumLength = 30;
    static constexpr int YearOffset = 93, YearLength = 4;
    static constexpr int CommentOffset = 97, CommentLength = 30;
    static constexpr int GenreOffset = 127;

    std::array<std::uint8_t, 128> bytes{};

    std::uint8_t& Genre() { return bytes[GenreOffset]; }
    std::uint8_t Genre() const { return bytes[GenreOffset]; }
};

} // namespace vantuna
