// vantuna-bench import DIR LOCATION [--accept ARTIST] [--tag-names] [--refresh]: the folder-tree
// import of the Import button over DIR into the program folder's catalogue.
// vantuna-bench makeimporttree DIR [FOLDERS [FILES [SOURCE]]] [--id3v2]: the fixture tree for
// it, FOLDERS folders of FILES real MP3 files (copies of the small files in SOURCE, default
// tests/data), each with an ID3v1 tag of its own. With --id3v2 every second file also starts
// with an ID3v2 tag of about 2 KB, and every twentieth instead with one holding a picture of
// about 20 KB, so that its audio starts past the first bytes read.

#include "bench.h"
#include "benchprompter.h"

#include "catalogue/catalogue.h"
#include "metadata/mainstate.h"
#include "importrename/folderpanel.h"
#include "importrename/importer.h"
#include "metadata/id3tag.h"
#include "platform/errors.h"
#include "platform/filelisting.h"
#include "platform/progress.h"
#include "platform/programfolder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cstdio>

namespace vantuna::bench {
namespace {

class StandingAnswer final : public SeparatorPrompt
{
public:
    explicit StandingAnswer(SeparatorAnswer answer) : m_answer(std::move(answer)) {}
    SeparatorAnswer ask(const QString&, const QString&, std::uint8_t) override { return m_answer; }

private:
    SeparatorAnswer m_answer;
};

// The busy window of the run, as a line on stderr once a second: what was seen and stored so
// far, to hold a killed run's catalogue against.
class ProgressLine final : public Progress
{
public:
    explicit ProgressLine(const Importer& importer) : m_importer(importer) { m_clock.start(); }
    void setLabel(const QString&) override {}
    void step() override { keepPainting(); }
    void keepPainting() override
    {
        if (m_clock.elapsed() < m_next)
            return;
        m_next = m_clock.elapsed() / 1000 * 1000 + 1000;
        const Importer::Counts& n = m_importer.counts();
        std::fprintf(stderr, "%.1f s: seen %lld stored %lld\n", m_clock.elapsed() / 1000.0, n.seen,
                     n.inserted + n.refreshed);
        std::fflush(stderr);
    }
    void pauseAnimation() override {}
    void resumeAnimation() override {}

private:
    const Importer& m_importer;
    QElapsedTimer m_clock;
    qint64 m_next = 1000;
};

int runImport(const QStringList& args)
{
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: import DIR LOCATION [--accept ARTIST] [--tag-names] "
                             "[--refresh]\n");
        return 2;
    }
    const QString dir = args.at(0);
    SeparatorAnswer answer{2, QStringLiteral("[None]"), 1};
    MainState state;
    for (int i = 2; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--accept") && i + 1 < args.size())
            answer = SeparatorAnswer{1, args.at(++i), 1};
        else if (args.at(i) == QLatin1String("--tag-names"))
            state.ImportTagNames = true;
        else if (args.at(i) == QLatin1String("--refresh"))
            state.ImportRefreshDuplicates = true;
        else {
            std::fprintf(stderr, "unknown option %s\n", qPrintable(args.at(i)));
            return 2;
        }
    }
    try {
        Catalogue catalogue(ProgramFolder());
        catalogue.CreateMissingFiles();
        catalogue.OpenTables();
        catalogue.StartUpOrder();
        enterFolder(dir);
        FolderPanel panel(catalogue, dir, QStringLiteral("*.mp3"));
        StandingAnswer separator(answer);
        BenchPrompter prompts; // answers the Location prompt
        prompts.typed = args.at(1);
        Importer importer(state, catalogue, panel, separator);
        setProgressFactory([&importer](const QString&, BusyClip, int) {
            return std::make_unique<ProgressLine>(importer);
        });
        QElapsedTimer timer;
        timer.start();
        importer.ImportFolderTree();
        setProgressFactory({});
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        const Importer::Counts& n = importer.counts();
        std::printf("records in catalogue: %lld, peak memory %.1f MiB\n",
                    catalogue.tMp3->recordCount(), peakMemoryMiB());
        std::printf("seen %lld inserted %lld refreshed %lld left out %lld: %.0f files/s "
                    "(%.3f s)\n",
                    n.seen, n.inserted, n.refreshed, n.leftOut(), double(n.seen) / seconds,
                    seconds);
    } catch (const Error& e) {
        std::fprintf(stderr, "import failed: %s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}

QByteArray withTag(const QByteArray& audio, int folder, int file)
{
    TTagBuffer tag;
    ClearTag(tag);
    const QString artist = QStringLiteral("Artist %1").arg(folder, 3, 10, QLatin1Char('0'));
    SetTagText(tag, TagField::Title,
               QStringLiteral("Title %1").arg(folder * 1000 + file, 5, 10, QLatin1Char('0')));
    SetTagText(tag, TagField::Artist, artist);
    SetTagText(tag, TagField::Album, QStringLiteral("Album %1").arg(folder));
    SetTagText(tag, TagField::Year, QString::number(1960 + (folder + file) % 60));
    SetTagText(tag, TagField::Comment, QStringLiteral("fixture"));
    tag.Genre() = std::uint8_t((folder + file) % 111);
    return audio + QByteArray(reinterpret_cast<const char*>(tag.bytes.data()), 128);
}

QByteArray syncsafe(qint64 n)
{
    QByteArray out(4, 0);
    for (int i = 3; i >= 0; --i, n >>= 7)
        out[i] = char(n & 0x7f);
    return out;
}

QByteArray frame(const char* id, const QByteArray& body)
{
    QByteArray f(id, 4);
    const quint32 n = quint32(body.size());
    f += char(n >> 24);
    f += char(n >> 16);
    f += char(n >> 8);
    f += char(n);
    f += QByteArray(2, 0);
    return f + body;
}

// An ID3v2.3 tag of title and artist frames, with a picture of pictureBytes when not 0, padded
// to about total bytes.
QByteArray id3v2Tag(int folder, int file, qint64 total, qint64 pictureBytes)
{
    QByteArray frames = frame("TIT2", '\0' + QByteArray("Title ") + QByteArray::number(file));
    frames += frame("TPE1", '\0' + QByteArray("Artist ") + QByteArray::number(folder));
    if (pictureBytes > 0) {
        QByteArray picture("\0image/jpeg\0\x03\0", 14);
        picture.reserve(picture.size() + pictureBytes);
        for (qint64 i = 0; i < pictureBytes; ++i)
            picture += char((i * 131 + file) & 0xff);
        frames += frame("APIC", picture);
    }
    const qint64 padding = std::max<qint64>(0, total - 10 - frames.size());
    frames += QByteArray(padding, 0);
    return QByteArray("ID3\x03\0\0", 6) + syncsafe(frames.size()) + frames;
}

int makeTree(const QStringList& given)
{
    QStringList args = given;
    const bool id3v2 = args.removeAll(QStringLiteral("--id3v2")) > 0;
    if (args.isEmpty()) {
        std::fprintf(stderr, "usage: makeimporttree DIR [FOLDERS [FILES [SOURCE]]] [--id3v2]\n");
        return 2;
    }
    const QString root = args.at(0);
    const int folders = args.size() > 1 ? args.at(1).toInt() : 100;
    const int files = args.size() > 2 ? args.at(2).toInt() : 100;
    const QString source = args.size() > 3 ? args.at(3) : QStringLiteral("tests/data");
    QList<QByteArray> audio;
    for (const QString& name :
         QDir(source).entryList({QStringLiteral("*.mp3")}, QDir::Files, QDir::Name)) {
        QFile f(QDir(source).filePath(name));
        if (f.open(QIODevice::ReadOnly))
            audio << f.readAll();
    }
    if (audio.isEmpty()) {
        std::fprintf(stderr, "no MP3 files in %s\n", qPrintable(source));
        return 1;
    }
    for (int d = 0; d < folders; ++d) {
        const QString folder =
            QDir(root).filePath(QStringLiteral("Folder %1").arg(d, 3, 10, QLatin1Char('0')));
        if (!QDir().mkpath(folder)) {
            std::fprintf(stderr, "cannot create %s\n", qPrintable(folder));
            return 1;
        }
        for (int i = 0; i < files; ++i) {
            const QString name = QStringLiteral("Artist %1 - Title %2.mp3")
                                     .arg(d, 3, 10, QLatin1Char('0'))
                                     .arg(d * 1000 + i, 5, 10, QLatin1Char('0'));
            QByteArray bytes = withTag(audio.at((d + i) % audio.size()), d, i);
            if (id3v2 && i % 20 == 0)
                bytes.prepend(id3v2Tag(d, i, 21 * 1024, 20 * 1024));
            else if (id3v2 && i % 2 == 0)
                bytes.prepend(id3v2Tag(d, i, 2048, 0));
            QFile f(QDir(folder).filePath(name));
            if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) < 0) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(f.fileName()));
                return 1;
            }
        }
    }
    std::printf("%d folders of %d files in %s\n", folders, files, qPrintable(root));
    return 0;
}

const Registration importEntry{
    {"import", "DIR LOCATION [--accept ARTIST] [--tag-names] [--refresh]", runImport}};
const Registration treeEntry{
    {"makeimporttree", "DIR [FOLDERS [FILES [SOURCE]]] [--id3v2]", makeTree}};

} // namespace
} // namespace vantuna::bench
