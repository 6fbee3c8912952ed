#pragma once

#include <QByteArray>
#include <QString>

namespace vantuna {

class Catalogue;

// The exchange file: 92-byte records back to back, no header. A record is a length byte and a
// 40-byte area for the artist, then a length byte and a 50-byte area for the title.
inline constexpr int VntRecordSize = 92;
inline constexpr int VntArtistArea = 40;
inline constexpr int VntTitleArea = 50;

struct VntRecord
{
    QString artist;
    QString title;
};

// The UTF-8 of text, cut to at most area bytes without splitting a character.
QByteArray VntText(const QString& text, int area);
// Bytes of a file from any version: valid UTF-8 as such, anything else as ISO 8859-1.
QString DecodeVntText(const char* bytes, int length);

// Fills the 92 bytes of record; the bytes past each text are zero.
void EncodeVntRecord(const QString& artist, const QString& title, char* record);
// A length byte larger than its area is taken as the area.
VntRecord DecodeVntRecord(const char* record);

// Writes the artist and title of every catalogue record, in the current order.
void ExportVnt(Catalogue& catalogue, const QString& path);

// Adds each record of the file that the catalogue does not hold yet under location (cut to the
// Location field): present is a record whose artist and title begin with the file's, letter
// case aside, under any Location, counted against the catalogue as it grows. A refused post
// ends the import, and so does a file that ends inside a record, after its whole records; what
// was added before stays. Returns the number of records added.
qint64 ImportVnt(Catalogue& catalogue, const QString& path, const QString& location);

} // namespace vantuna
