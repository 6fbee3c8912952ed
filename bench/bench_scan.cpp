// vantuna-bench scan DIR: the frame header and the ID3v1 tag of every MP3 file below DIR, one
// line each, then the files per second (also on stderr).
// vantuna-bench makemp3s DIR N: N sparse MP3 files of about 4 MB to scan.

#include "bench.h"

#include "metadata/id3tag.h"
#include "metadata/mpegheader.h"
#include "platform/errors.h"
#include "platform/text.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cstdio>

namespace vantuna::bench {
namespace {

// One file from the folder walk. The size is kept from the walk, so that scan can fill its search
// record without asking the file system again.
struct Found
{
    QString folder;
    QString name;
    qint64 size;
};

// Every *.mp3 below dir, in path order, with the size the search found.
std::vector<Found> findMp3s(const QString& dir)
{
    std::vector<Found> files;
    QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo& info = it.fileInfo();
        // The suffix is compared without regard to case, so ".MP3" is found too; makeMp3s gives
        // every fifth file that spelling.
        if (info.fileName().endsWith(QLatin1String(".mp3"), Qt::CaseInsensitive))
            files.push_back({info.path(), info.fileName(), info.size()});
    }
    // Ordering by folder first puts the files of one folder next to each other, so scan changes
    // the current folder once for each folder and not for each file.
    std::sort(files.begin(), files.end(), [](const Found& a, const Found& b) {
        return a.folder != b.folder ? a.folder < b.folder : a.name < b.name;
    });
    return files;
}

// The tab goes before the text, so a line begins with its path and needs no rule for the last
// field.
void appendField(QByteArray& out, const QString& text)
{
    out += '\t';
    out += text.toUtf8();
}

// Appends a header group and a tag group, each led by 1 or 0 for found or not. The branches for a
// missing header or tag write the same number of tabs as the full ones, 8 and 7, so a column keeps
// its place in every line. Both lookups are made whatever the other one finds.
void describe(QByteArray& out, const TSearchRec& file)
{
    TMpegHeaderInfo header;
    if (ReadMpegHeader(file, header)) {
        // Turns the ID bit into the MPEG version: bit 1 gives 1, bit 0 gives 2.
        out += "\t1\t" + QByteArray::number(header.Layer) + '\t' +
               QByteArray::number(2 - header.IdBit);
        appendField(out, ModeNames[header.Mode]);
        out += '\t' + QByteArray::number(ShownBitrate(header)) + '\t' +
               QByteArray::number(FrequencyTable[header.IdBit][header.FreqIndex]) + '\t' +
               QByteArray::number(header.PlayTime, 'f', 3);
        appendField(out,
                    PadText(header.Minutes + u':' + header.Seconds, 2, 8, QStringLiteral(" ")));
    } else {
        out += "\t0\t\t\t\t\t\t\t";
    }
    TTagBuffer tag;
    if (ReadTag(file, tag)) {
        out += "\t1";
        for (TagField field : {TagField::Title, TagField::Artist, TagField::Album, TagField::Year,
                               TagField::Comment})
            appendField(out, TagText(tag, field));
        out += '\t' + QByteArray::number(tag.Genre());
    } else {
        out += "\t0\t\t\t\t\t\t";
    }
}

// Times the walk and the reading separately. A file that raises an Error gets an error line and is
// counted, and the scan goes on with the next.
int scan(const QStringList& args)
{
    if (args.size() != 1 || !QFileInfo(args.first()).isDir()) {
        std::fprintf(stderr, "usage: vantuna-bench scan DIR\n");
        return 2;
    }
    const QDir root(args.first());
    QElapsedTimer timer;
    timer.start();
    // The paths are absolute because the current folder changes during the reading, which would
    // break paths relative to the starting folder.
    const std::vector<Found> files = findMp3s(root.absolutePath());
    const double walkSeconds = timer.nsecsElapsed() / 1e9;

    // The readers open names relative to the current folder, as the program's callers do.
    const QString previous = QDir::currentPath();
    QString current;
    QByteArray out;
    qint64 errors = 0;
    timer.restart();
    for (const Found& f : files) {
        if (f.folder != current) {
            current = f.folder;
            QDir::setCurrent(current);
        }
        // The path is written before the file is read, so an error line names its file as well.
        out += root.relativeFilePath(current + u'/' + f.name).toUtf8();
        TSearchRec rec;
        rec.Name = f.name;
        rec.Size = f.size;
        try {
            // Filled apart from the output, so that an error halfway through describe discards the
            // partial fields and leaves only the path and the message.
            QByteArray line;
            describe(line, rec);
            out += line;
        } catch (const Error& e) {
            ++errors;
            out += "\terror\t" + e.message().toUtf8();
        }
        out += '\n';
        // Output is collected and written in pieces of a little over 64 KiB, which saves calls and
        // keeps a long listing from growing in memory. These writes fall inside the reading time;
        // the last one, after the loop, does not.
        if (out.size() > (1 << 16)) {
            std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
            out.clear();
        }
    }
    const double readSeconds = timer.nsecsElapsed() / 1e9;
    std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
    std::fflush(stdout);
    QDir::setCurrent(previous);

    const qint64 n = qint64(files.size());
    // The two rates share one file count: 5000 files read in 2 s after a walk of 0.5 s give 2500
    // and 2000 files per second. A time of 0 prints a rate of 0 and avoids the division.
    const QByteArray summary =
        QStringLiteral("files %1, errors %2, read in %3 s: %4 files per second "
                       "(with the folder walk of %5 s: %6 files per second), peak memory %7 MiB\n")
            .arg(n)
            .arg(errors)
            .arg(readSeconds, 0, 'f', 3)
            .arg(readSeconds > 0 ? n / readSeconds : 0.0, 0, 'f', 0)
            .arg(walkSeconds, 0, 'f', 3)
            .arg(readSeconds + walkSeconds > 0 ? n / (readSeconds + walkSeconds) : 0.0, 0, 'f', 0)
            .arg(peakMemoryMiB(), 0, 'f', 1)
            .toUtf8();
    // Last on stdout, and on stderr for a run whose listing goes to /dev/null.
    std::fputs(summary.constData(), stdout);
    std::fflush(stdout);
    std::fputs(summary.constData(), stderr);
    return 0;
}

// A first frame (MPEG-1 layer 3, some with a Xing header), a hole, an ID3v1 tag; every tenth
// file starts with an ID3v2 tag whose body is a hole too. Only two blocks of each hold data.
bool makeFile(const QString& path, int i)
{
    static const int bitrates[] = {9, 10, 11, 14};
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    qint64 at = 0;
    if (i % 10 == 0) {
        // Bodies of 30000 to 36000 bytes, so the first frame does not begin at the same offset in
        // every tagged file.
        const qint64 body = 30000 + i % 7 * 1000;
        QByteArray id3("ID3\x03\x00\x00", 6);
        // An ID3v2 size is stored as four bytes of seven bits, highest first. A body of 33000
        // becomes 0, 2, 1, 104, as 2 * 16384 + 1 * 128 + 104 is 33000.
        for (int shift : {21, 14, 7, 0})
            id3.append(char((body >> shift) & 0x7F));
        f.write(id3);
        // The tag's header takes 10 bytes, so a body of 33000 puts the frame at 33010, right
        // behind the tag.
        at = 10 + body;
    }
    const int bitrateIndex = bitrates[i % 4];
    QByteArray frame(417, '\0');
    frame[0] = char(0xFF);
    frame[1] = char(0xFB);
    // The bitrate index fills the upper four bits of this byte: index 9 gives 0x90.
    frame[2] = char(bitrateIndex << 4);
    frame[3] = char(i % 3 == 0 ? 0xC4 : 0x44);
    if (i % 4 == 1) // 9818 frames, 4,000,000 bytes
        frame.replace(36, 16, QByteArray("Xing\0\0\0\x03\0\0\x26\x5A\0\x3D\x09\0", 16));
    // Seeking beyond the end and then writing leaves the bytes between unwritten, which is what
    // makes the file sparse.
    f.seek(at);
    f.write(frame);
    // Sizes run from 4,000,000 to 4,996,003 bytes and repeat after 1000 files.
    const qint64 size = 4'000'000 + qint64(i % 1000) * 997;
    // 3 + 124 + 1 bytes make the 128 of an ID3v1 tag, with the genre last. The replacements below
    // put in as many bytes as they take out; one of another length would shift the later fields
    // and the genre.
    QByteArray tag = QByteArray("TAG") + QByteArray(124, ' ') + QByteArray(1, char(i % 111));
    const QByteArray title = "Title " + QByteArray::number(i);
    const QByteArray artist = "Artist " + QByteArray::number(i % 500);
    tag.replace(3, title.size(), title);
    tag.replace(33, artist.size(), artist);
    tag.replace(93, 4, "1999");
    // An ID3v1 tag is the last 128 bytes of a file, so writing it here also gives the file its
    // full size.
    f.seek(size - 128);
    // The flush brings out a failure, such as a full disk, that buffering would hide until the
    // file is closed.
    return f.write(tag) == tag.size() && f.flush();
}

int makeMp3s(const QStringList& args)
{
    bool ok = false;
    // ok stays false unless there are exactly two arguments and the second is a number, so one
    // test below covers both cases.
    const int n = args.size() == 2 ? args.at(1).toInt(&ok) : 0;
    if (!ok || n <= 0) {
        std::fprintf(stderr, "usage: vantuna-bench makemp3s DIR N\n");
        return 2;
    }
    const QDir root(args.first());
    for (int i = 0; i < n; ++i) {
        // Puts 1000 files in a folder: file 2500 goes to "cd02".
        const QString folder = QStringLiteral("cd%1").arg(i / 1000, 2, 10, QLatin1Char('0'));
        if (!root.mkpath(folder)) {
            std::fprintf(stderr, "cannot create %s\n", qPrintable(root.filePath(folder)));
            return 1;
        }
        const QString name = QStringLiteral("Artist %1 - Title %2.%3")
                                 .arg(i % 500)
                                 .arg(i)
                                 .arg(i % 5 == 0 ? QStringLiteral("MP3") : QStringLiteral("mp3"));
        const QString path = root.filePath(folder + u'/' + name);
        if (!makeFile(path, i)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    std::printf("made %d files below %s\n", n, qPrintable(root.absolutePath()));
    return 0;
}

const Registration scanRegistration({"scan", "DIR   (every *.mp3 below DIR)", scan});
const Registration makeRegistration({"makemp3s", "DIR N   (N sparse MP3 files of ~4 MB)",
                                     makeMp3s});

} // namespace
} // namespace vantuna::bench
