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
};

} // namespace vantuna
