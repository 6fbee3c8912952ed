/*
 * Reads, cleans and writes the 128-byte tag at the end of an MP3 file, and converts its fields to
 * and from text. Both readers hand the bytes they fetch to TakeTag, which decides by the marker
 * whether there is a tag and normalizes it. WriteTag normalizes the caller's buffer, copies it,
 * then reads the file's present tag into that same buffer to choose between overwriting and
 * appending.
 */
#include "metadata/id3tag.h"

#include "metadata/genres.h"
#include "metadata/mp3file.h"
#include "platform/errors.h"
#include "platform/fileopen.h"

#include <QFile>

#include <algorithm>
#include <cstring>

namespace vantuna {

namespace {

constexpr qint64 TagSize = 128;
constexpr std::uint8_t NoGenre = 255;

struct FieldPlace
{
    int offset;
    int length;
};

constexpr FieldPlace placeOf(TagField field)
{
    switch (field) {
    case TagField::Title:
        return {TTagBuffer::TitleOffset, TTagBuffer::TitleLength};
    case TagField::Artist:
        return {TTagBuffer::ArtistOffset, TTagBuffer::ArtistLength};
    case TagField::Album:
        return {TTagBuffer::AlbumOffset, TTagBuffer::AlbumLength};
    case TagField::Year:
        return {TTagBuffer::YearOffset, TTagBuffer::YearLength};
    case TagField::Comment:
        break;
    }
    return {TTagBuffer::CommentOffset, TTagBuffer::CommentLength};
}

constexpr TagField AllFields[] = {TagField::Title, TagField::Artist, TagField::Album,
                                  TagField::Year, TagField::Comment};

// Works in place: out starts at 0 and never passes i, so no byte is overwritten before it is read.
// The five bytes space, A, tab, B, NUL give first 1 and last 3, and become A, space, B and two
// spaces. In a field of blanks first reaches length, nothing is copied, and the fill covers it
// all.
void normalizeField(std::uint8_t* field, int length)
{
    int first = 0;
    while (first < length && field[first] <= 32)
        ++first;
    int last = length - 1;
    while (last >= first && field[last] <= 32)
        --last;
    int out = 0;
    for (int i = first; i <= last; ++i)
        field[out++] = field[i] < 32 ? ' ' : field[i];
    std::fill(field + out, field + length, std::uint8_t(' '));
}

bool hasMarker(const TTagBuffer& tag)
{
    return std::memcmp(tag.bytes.data(), "TAG", 3) == 0;
}

QString quoted(const QFile& file)
{
    return u'"' + file.fileName() + u'"';
}

QFile& openFile(QFile& file, QIODevice::OpenMode mode, const char* purpose)
{
    const QString failure = openWithoutBlocking(file, mode);
    if (!failure.isEmpty())
        throw IoError(QStringLiteral("Cannot open %1%2: %3")
                          .arg(quoted(file), QLatin1String(purpose), failure));
    return file;
}

// Keeps size - TagSize from going negative before a caller uses it as a file position.
void requireTagSize(const QString& name, qint64 size)
{
    if (size < TagSize)
        throw IoError(QStringLiteral("Cannot read the tag of \"%1\": the file is shorter than "
                                     "128 bytes")
                          .arg(name));
}

// Reads what lies at the tag's place of a file of the given size into data; returns the count.
qint64 readTagPlace(QFile& file, qint64 size, char* data)
{
    requireTagSize(file.fileName(), size);
    if (!file.seek(size - TagSize))
        throw IoError(
            QStringLiteral("Cannot seek in %1: %2").arg(quoted(file), file.errorString()));
    qint64 total = 0;
    // One read may deliver fewer bytes than asked for, so this goes on until 128 are in or the end
    // is met; the count returned can then be below 128.
    while (total < TagSize) {
        const qint64 got = file.read(data + total, TagSize - total);
        if (got < 0)
            throw IoError(
                QStringLiteral("Cannot read %1: %2").arg(quoted(file), file.errorString()));
        if (got == 0)
            break;
        total += got;
    }
    return total;
}

} // namespace

void ClearTag(TTagBuffer& TagBuffer)
{
    std::memcpy(TagBuffer.bytes.data(), "TAG", 3);
    std::fill(TagBuffer.bytes.begin() + 3, TagBuffer.bytes.begin() + TTagBuffer::GenreOffset,
              std::uint8_t(' '));
    TagBuffer.Genre() = NoGenre;
}

void NormalizeTag(TTagBuffer& TagBuffer)
{
    std::memcpy(TagBuffer.bytes.data(), "TAG", 3);
    for (TagField field : AllFields) {
        const FieldPlace place = placeOf(field);
        normalizeField(TagBuffer.bytes.data() + place.offset, place.length);
    }
    if (TagBuffer.Genre() >= GenreCount)
        TagBuffer.Genre() = NoGenre;
}

bool TakeTag(const char* data, qsizetype length, TTagBuffer& TagBuffer)
{
    // Blanks first, so that after a short read the bytes not delivered are spaces.
    ClearTag(TagBuffer);
    if (length > 0)
        std::memcpy(TagBuffer.bytes.data(), data, size_t(std::min<qsizetype>(length, TagSize)));
    // The cleared buffer holds a marker of its own: only one read from the file counts.
    if (length < 3 || !hasMarker(TagBuffer)) {
        // The copy above has already put bytes that are no tag into the buffer.
        ClearTag(TagBuffer);
        return false;
    }
    NormalizeTag(TagBuffer);
    return true;
}

bool ReadTag(Mp3File& file, TTagBuffer& TagBuffer)
{
    // Cleared before the checks, so an exception from them leaves a blank tag, not that of an
    // earlier file.
    ClearTag(TagBuffer);
    file.requireReadable();
    requireTagSize(file.file().path(), file.size());
    char data[TagSize];
    const qint64 got = file.readAt(file.size() - TagSize, data, TagSize);
    return TakeTag(data, got, TagBuffer);
}

bool ReadTag(const TSearchRec& CurrentFile, TTagBuffer& TagBuffer)
{
    ClearTag(TagBuffer);
    Mp3File file(CurrentFile.Name);
    file.requireReadable();
    requireTagSize(CurrentFile.Name, CurrentFile.Size);
    char data[TagSize];
    // Counts from the size recorded in CurrentFile, not from the one the opened file has now;
    // WriteTag compares the two itself.
    const qint64 got = file.readAt(CurrentFile.Size - TagSize, data, TagSize);
    return TakeTag(data, got, TagBuffer);
}

bool WriteTag(const TSearchRec& CurrentFile, TTagBuffer& TagBuffer)
{
    NormalizeTag(TagBuffer);
    // This copy is what gets written, since ReadTag on the next line replaces the contents of
    // TagBuffer.
    const auto written = TagBuffer.bytes;
    bool hadTag = ReadTag(CurrentFile, TagBuffer);

    // Never truncates: the 128 bytes go to their place and nothing else changes.
    QFile file(CurrentFile.Name);
    openFile(file, QIODevice::ReadWrite | QIODevice::ExistingOnly, " for writing");
    const qint64 size = file.size();
    if (size != CurrentFile.Size) {
        // The file changed since it was found: a tag placed by the old length could land on
        // audio, so look for the tag at the end the file has now.
        char data[TagSize];
        const qint64 got = readTagPlace(file, size, data);
        hadTag = TakeTag(data, got, TagBuffer);
    }
    // With a size of 1000, a tagged file is written at 872 and keeps its length; an untagged one
    // is written at 1000 and grows to 1128.
    const qint64 at = hadTag ? size - TagSize : size;
    if (!file.seek(at))
        throw IoError(
            QStringLiteral("Cannot seek in %1: %2").arg(quoted(file), file.errorString()));
    const bool complete =
        file.write(reinterpret_cast<const char*>(written.data()), TagSize) == TagSize;
    if (!complete && !hadTag)
        file.resize(size); // take back a partly appended tag
    // QFile buffers writes, so a full disk may show only when close flushes; the error is
    // therefore read after it.
    file.close();
    return complete && file.error() == QFileDevice::NoError;
}

QString TagText(const TTagBuffer& TagBuffer, TagField field)
{
    const FieldPlace place = placeOf(field);
    return TrimBlanks(QString::fromLatin1(
        reinterpret_cast<const char*>(TagBuffer.bytes.data()) + place.offset, place.length));
}

void SetTagText(TTagBuffer& TagBuffer, TagField field, const QString& text)
{
    const FieldPlace place = placeOf(field);
    std::uint8_t* out = TagBuffer.bytes.data() + place.offset;
    int n = 0;
    // n counts bytes written and i the UTF-16 units read, so the two drift apart after a surrogate
    // pair: an emoji between A and B takes two units but gives A?B.
    for (qsizetype i = 0; i < text.size() && n < place.length; ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i; // one character, written as one '?'
        out[n++] = c.unicode() > 0xFF ? '?' : std::uint8_t(c.unicode());
    }
    std::fill(out + n, out + place.length, std::uint8_t(' '));
}

QString TrimBlanks(const QString& text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first).unicode() <= 32)
        ++first;
    // Stops at first, so a text of blanks only gives an empty string.
    while (last > first && text.at(last - 1).unicode() <= 32)
        --last;
    return text.mid(first, last - first);
}

} // namespace vantuna
