/*
 * Builds a text listing of the catalogue: ExportAscii walks the table once, puts a record's text
 * together in one reused string and hands it to an OutputFile. One setting, read before the walk,
 * picks fixed-width columns or delimited fields for header and rows alike. Columns supplies the
 * widths of the header and of the first nine row fields, so the fields array in ExportAscii must
 * keep its order. The size is formatted by appendSizeText in both layouts, and AsciiSizeText
 * returns that same text for a single value.
 */
#include "outputs/asciiexport.h"

#include "catalogue/catalogue.h"
#include "outputs/outputfile.h"
#include "platform/guards.h"
#include "platform/progress.h"
#include "platform/text.h"

#include <QLocale>

#include <array>
#include <climits>
#include <cmath>

namespace vantuna {

namespace {

enum class Align
{
    Left,
    Right
};

// PadText's rule, appended in place: a long text is cut when left-aligned, kept whole otherwise.
void appendPadded(QString& line, const QString& text, int width, Align align)
{
    const qsizetype length = charCount(text);
    if (length >= width) {
        line += align == Align::Left ? leftChars(text, width) : text;
        return;
    }
    // The blanks go before the text for right alignment and after it for left: "3:45" in width 10
    // gets six in front, "1999" in width 6 gets two behind.
    if (align == Align::Right)
        line.resize(line.size() + (width - length), QChar(u' '));
    line += text;
    if (align == Align::Left)
        line.resize(line.size() + (width - length), QChar(u' '));
}

struct Column
{
    const char* header;
    int width;
    Align align;
};

// Artist, Title, Location, Album, Genre, Year, Time, Bitr, Fq, Size; the comment column follows.
constexpr std::array<Column, 10> Columns = {{{"Artist", 42, Align::Left},
                                             {"Title", 52, Align::Left},
                                             {"Location", 12, Align::Left},
                                             {"Album", 32, Align::Left},
                                             {"Genre", 19, Align::Left},
                                             {"Year", 6, Align::Left},
                                             {"Time", 10, Align::Right},
                                             {"Bitr", 5, Align::Right},
                                             {"Fq", 4, Align::Right},
                                             {"Size", 13, Align::Right}}};
constexpr int CommentWidth = 32;
// Must equal the width of "Size" in Columns: that entry pads the header, while the rows are padded
// by this constant.
constexpr qsizetype SizeWidth = 13;

QString columnarHeader()
{
    QString line;
    for (const Column& c : Columns)
        appendPadded(line, QString::fromLatin1(c.header), c.width, c.align);
    // The caption's own leading blank stands for the blank that rows put between the right-aligned
    // size and the comment; without it the two captions would touch.
    appendPadded(line, QStringLiteral(" Comment"), CommentWidth, Align::Left);
    return line;
}

QString delimitedHeader(const QString& d)
{
    return QStringList{
        QStringLiteral("Artist"), QStringLiteral("Title"),   QStringLiteral("Location"),
        QStringLiteral("Album"),  QStringLiteral("Genre"),   QStringLiteral("Year"),
        QStringLiteral("Time"),   QStringLiteral("Bitrate"), QStringLiteral("Frequency"),
        QStringLiteral("Size"),   QStringLiteral("Comment")}
        .join(d);
}

} // namespace

namespace {

// "#,##0" of the size rounded to the whole byte, in 64 bits: files and totals past 4 GB come out
// right. The separator is read once per export.
void appendSizeText(QString& line, double size, QStringView separator)
{
    const double rounded = std::round(size);
    // Converting a double outside the range of qint64 is undefined, so the limits are tested
    // first, a little inside 2^63 (about 9.223e18). NaN and infinity become 0.
    const qint64 bytes = !std::isfinite(rounded) ? 0
                         : rounded >= 9.2e18     ? LLONG_MAX
                         : rounded <= -9.2e18    ? LLONG_MIN
                                                 : qint64(rounded);
    // Negated as unsigned because LLONG_MIN has no positive counterpart in qint64.
    quint64 magnitude = bytes < 0 ? quint64(0) - quint64(bytes) : quint64(bytes);
    // The digits are collected lowest first; the largest magnitude, 2^63, needs 19 of them. The do
    // loop runs at least once, so that zero gives "0".
    char16_t digits[20];
    int n = 0;
    do {
        digits[n++] = char16_t(u'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    // The length is worked out before anything is written, so that the blanks can go first. For
    // 1234567, n is 7 and two separators are needed; with a separator of one character that makes
    // 9, hence 4 blanks. A text longer than the column is written whole.
    const qsizetype length = n + (n - 1) / 3 * separator.size() + (bytes < 0 ? 1 : 0);
    if (length < SizeWidth)
        line.resize(line.size() + (SizeWidth - length), QChar(u' '));
    if (bytes < 0)
        line += QLatin1Char('-');
    for (int i = n - 1; i >= 0; --i) {
        line += QChar(digits[i]);
        // i digits are still to come, so a separator is due when i is a multiple of 3 but not 0:
        // in 1234567 after the 1 (i = 6) and after the 4 (i = 3).
        if (i > 0 && i % 3 == 0)
            line += separator;
    }
}

} // namespace

QString AsciiSizeText(double size)
{
    QString text;
    // The separator is a temporary string that lives until the call returns, long enough for the
    // view taken of it.
    appendSizeText(text, size, QLocale::system().groupSeparator());
    return text;
}

void ExportAscii(Catalogue& catalogue, const QString& path)
{
    Table& table = *catalogue.tMp3;
    table.checkBrowseMode();
    const qint64 count = table.recordCount();
    // The progress takes an int, so a larger record count is capped.
    const auto busy = openProgress(QStringLiteral("Exporting ASCII..."), BusyClip::CopyFile,
                                   int(qMin<qint64>(count, INT_MAX)));
    OutputFile out(path);
    const QString d = catalogue.tSetupAscST->asString();
    const bool columnar = catalogue.tSetupAscRB->asInteger() == 0;
    out.writeLine(columnar ? columnarHeader() : delimitedHeader(d));

    ControlsGuard controls(table);
    // The record's fields in the order of the columns, the size apart.
    const std::array<int, 9> fields = {
        catalogue.tMp3Artist->index(), catalogue.tMp3Title->index(),   catalogue.tMp3Where->index(),
        catalogue.tMp3Album->index(),  catalogue.tMp3Genre->index(),   catalogue.tMp3Year->index(),
        catalogue.tMp3Time->index(),   catalogue.tMp3Bitrate->index(), catalogue.tMp3Freq->index()};
    const int size = catalogue.tMp3Size->index();
    const int comment = catalogue.tMp3Comment->index();
    const QString separator = QLocale::system().groupSeparator();
    QString line;
    table.walk([&](const Table::Row& row) {
        // Emptied rather than created anew, so that one string serves the whole walk.
        line.resize(0);
        if (columnar) {
            for (size_t i = 0; i < fields.size(); ++i)
                appendPadded(line, row.values.at(fields[i]).toString(), Columns[i].width,
                             Columns[i].align);
            appendSizeText(line, row.values.at(size).toDouble(), separator);
            line += QLatin1Char(' ');
            appendPadded(line, row.values.at(comment).toString(), CommentWidth, Align::Left);
        } else {
            for (int f : fields) {
                line += row.values.at(f).toString();
                line += d;
            }
            // The size keeps its padding to 13 characters here too, so a delimited field can start
            // with blanks.
            appendSizeText(line, row.values.at(size).toDouble(), separator);
            line += d;
            line += row.values.at(comment).toString();
        }
        out.writeLine(line);
        busy->step();
        return true;
    });
    // Closed explicitly so that a failure to write the buffered rest reaches the caller as
    // IoError.
    out.close();
}

} // namespace vantuna
