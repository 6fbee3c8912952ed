/*
 * Writes and reads the catalogue's artists and titles as a plain run of records of fixed size,
 * with no header before them. EncodeVntRecord and DecodeVntRecord define the layout: for each of
 * the two texts, a length byte followed by an area of fixed size. Export walks the table and
 * writes one record per row. Import cuts the file into records, skips those that already have a
 * match in the table, and posts the others with the given location.
 */
#include "outputs/vnt.h"

#include "catalogue/catalogue.h"
#include "outputs/outputfile.h"
#include "platform/errors.h"
#include "platform/guards.h"
#include "platform/progress.h"
#include "platform/text.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>

#include <climits>
#include <cstring>

namespace vantuna {

namespace {

constexpr int ArtistOffset = 1;
constexpr int TitleLengthOffset = 1 + VntArtistArea;
constexpr int TitleOffset = TitleLengthOffset + 1;

// The length byte counts UTF-8 bytes, not characters, so area may not exceed 255. The rest of the
// area is zeroed because the caller's buffer is reused and would otherwise carry remains of the
// previous record into the file.
void putText(const QString& text, int area, char* lengthByte)
{
    const QByteArray bytes = VntText(text, area);
    *lengthByte = char(bytes.size());
    std::memcpy(lengthByte + 1, bytes.constData(), size_t(bytes.size()));
    std::memset(lengthByte + 1 + bytes.size(), 0, size_t(area - bytes.size()));
}

QString takeText(const char* lengthByte, int area)
{
    // Read as unsigned, since a plain char may turn 200 into -56. The limit keeps a length byte
    // larger than the area from reaching into the bytes behind it.
    const int length = qMin(int(static_cast<unsigned char>(*lengthByte)), area);
    return DecodeVntText(lengthByte + 1, length);
}

// The user's sort order comes back however the import ends.
class SortOrderGuard
{
public:
    explicit SortOrderGuard(Catalogue& catalogue) : m_catalogue(catalogue) {}
    ~SortOrderGuard()
    {
        // A destructor must not let an exception out, least of all while another one is already
        // ending the import.
        try {
            m_catalogue.ApplySortOrder();
        } catch (...) {
        }
    }
    SortOrderGuard(const SortOrderGuard&) = delete;
    SortOrderGuard& operator=(const SortOrderGuard&) = delete;

private:
    Catalogue& m_catalogue;
};

} // namespace

QByteArray VntText(const QString& text, int area)
{
    QByteArray bytes = text.toUtf8();
    if (bytes.size() <= area)
        return bytes;
    // bytes.at(cut) is the first byte that does not fit. With "abé" (61 62 C3 A9) and an area of
    // 3, it is A9, a continuation byte, so cut moves back to C3 and "ab" remains instead of half a
    // character.
    qsizetype cut = area;
    // Back off over continuation bytes to the start of the character that does not fit.
    while (cut > 0 && (static_cast<unsigned char>(bytes.at(cut)) & 0xC0) == 0x80)
        --cut;
    bytes.truncate(cut);
    return bytes;
}

QString DecodeVntText(const char* bytes, int length)
{
    bool ascii = true;
    for (int i = 0; i < length && ascii; ++i)
        ascii = static_cast<unsigned char>(bytes[i]) < 0x80;
    if (ascii)
        return QString::fromLatin1(bytes, length);
    // Stateless makes a sequence broken off at the end count as an error, so such bytes reach the
    // ISO 8859-1 reading below. That one accepts every byte: a lone E9 becomes "é".
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(QByteArrayView(bytes, length));
    if (!utf8.hasError())
        return text;
    return QString::fromLatin1(bytes, length);
}

void EncodeVntRecord(const QString& artist, const QString& title, char* record)
{
    // Cut by characters here and by bytes in VntText. A character takes at least one byte, so this
    // first cut loses nothing that would have fitted.
    putText(leftChars(artist, VntArtistArea), VntArtistArea, record);
    putText(leftChars(title, VntTitleArea), VntTitleArea, record + TitleLengthOffset);
}

VntRecord DecodeVntRecord(const char* record)
{
    return {takeText(record, VntArtistArea), takeText(record + TitleLengthOffset, VntTitleArea)};
}

void ExportVnt(Catalogue& catalogue, const QString& path)
{
    Table& table = *catalogue.tMp3;
    table.checkBrowseMode();
    OutputFile out(path);
    const qint64 count = table.recordCount();
    const auto busy = openProgress(QStringLiteral("Exporting Vnt..."), BusyClip::CopyFile,
                                   int(qMin<qint64>(count, INT_MAX)));
    ControlsGuard controls(table);
    const int artist = catalogue.tMp3Artist->index();
    const int title = catalogue.tMp3Title->index();
    char record[VntRecordSize];
    table.walk([&](const Table::Row& row) {
        EncodeVntRecord(row.values.at(artist).toString(), row.values.at(title).toString(), record);
        out.writeBytes(record, VntRecordSize);
        busy->step();
        return true;
    });
    out.close();
}

qint64 ImportVnt(Catalogue& catalogue, const QString& path, const QString& location)
{
    QFile file(path);
    // Opened before the table is touched, so a file that cannot be opened leaves the sort order
    // and the records alone.
    if (!file.open(QIODevice::ReadOnly))
        throw IoError(QStringLiteral("Cannot open %1: %2")
                          .arg(QDir::toNativeSeparators(path), file.errorString()));
    Table& table = *catalogue.tMp3;
    table.checkBrowseMode();
    const auto busy = openProgress(QStringLiteral("Importing Vnt..."), BusyClip::CopyFile);
    ControlsGuard controls(table);
    // Guards are undone in reverse order: the post group ends first, then the sort order is
    // restored, and the controls guard is released last.
    SortOrderGuard sortOrder(catalogue);
    table.setIndexName(QStringLiteral("i_Artist"));

    const QStringList keyFields = {catalogue.tMp3Artist->fieldName(),
                                   catalogue.tMp3Title->fieldName()};
    PostGroupGuard groups(table);
    qint64 added = 0;
    constexpr qint64 ChunkRecords = 4096;
    QByteArray chunk;
    qsizetype start = 0; // the first byte of chunk not taken yet
    for (;;) {
        const QByteArray more = file.read(ChunkRecords * VntRecordSize);
        // An empty read means either the end of the file or a failure; the file's error tells
        // which.
        if (more.isEmpty()) {
            if (file.error() != QFileDevice::NoError)
                throw IoError(QStringLiteral("Cannot read %1: %2")
                                  .arg(QDir::toNativeSeparators(path), file.errorString()));
            break;
        }
        // A read may end inside a record. The bytes from start on are carried over and the new
        // ones joined to them, so a record split between two reads is decoded whole.
        chunk = chunk.mid(start) + more;
        start = 0;
        for (; start + VntRecordSize <= chunk.size(); start += VntRecordSize) {
            const VntRecord record = DecodeVntRecord(chunk.constData() + start);
            // A record that finds a match is skipped and not counted in the result.
            if (table.hasMatch(keyFields, {record.artist, record.title},
                               loCaseInsensitive | loPartialKey))
                continue;
            table.append();
            try {
                catalogue.tMp3Artist->setAsString(record.artist);
                catalogue.tMp3Title->setAsString(record.title);
                catalogue.tMp3Where->setAsString(location);
                table.post();
            } catch (...) {
                // Drops the half-filled new record before the error goes on to the caller.
                table.cancel();
                throw;
            }
            ++added;
            busy->keepPainting();
        }
    }
    // Known only after the last read: bytes left over are fewer than a record. The complete
    // records before them have been through the loop by then.
    if (start < chunk.size())
        throw IoError(QStringLiteral("Read beyond end of file: %1 ends inside a record")
                          .arg(QDir::toNativeSeparators(path)));
    groups.finish();
    file.close();
    table.flushBuffers();
    return added;
}

} // namespace vantuna
