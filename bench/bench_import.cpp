// vantuna-bench import DIR LOCATION [--accept ARTIST] [--tag-names] [--refresh] [--selection]
// [--catalogue FILE] [--no-window]: the Import button over DIR into the program folder's
// catalogue, clicked in the main window: the folder tree, or with --selection every file of DIR
// selected. --catalogue starts from a copy of FILE (see makecatalogue); --no-window runs the
// same import with no window, as the core does it.
// vantuna-bench makeimporttree DIR [FOLDERS [FILES [SOURCE]]] [--id3v2]: the fixture tree for
// it, FOLDERS folders of FILES real MP3 files (copies of the small files in SOURCE, default
// tests/data), each with an ID3v1 tag of its own. With --id3v2 every second file also starts
// with an ID3v2 tag of about 2 KB, and every twentieth instead with one holding a picture of
// about 20 KB, so that its audio starts past the first bytes read.

#include "bench.h"
#include "benchprompter.h"
#include "windowbench.h"

#include "catalogue/catalogue.h"
#include "app/mp3main.h"
#include "metadata/mainstate.h"
#include "importrename/folderpanel.h"
#include "importrename/forms/uImpDlg.h"
#include "importrename/forms/uSep.h"
#include "importrename/importer.h"
#include "metadata/id3tag.h"
#include "platform/errors.h"
#include "platform/filelisting.h"
#include "platform/progress.h"
#include "platform/programfolder.h"
#include "platform/widgets/filecontrols.h"

#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>
#include <cstdio>

namespace vantuna::bench {
namespace {

// Answers the separator prompt without a dialog. It ignores the arguments of ask and returns a
// copy of the same stored answer however often the importer asks, so one run treats all its
// prompts alike.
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
    // The clock starts with this object, so the printed times count from its creation and not from
    // the timer in importWithoutWindow.
    explicit ProgressLine(const Importer& importer) : m_importer(importer) { m_clock.start(); }
    void setLabel(const QString&) override {}
    void step() override { keepPainting(); }
    void keepPainting() override
    {
        // Calls before the next mark return at once, so the importer may call this often at the
        // cost of one clock reading.
        if (m_clock.elapsed() < m_next)
            return;
        // The integer division rounds down to a whole second before one is added: a call at 2350
        // ms sets the next mark to 3000. After a long gap, say a call at 4700 ms, the mark goes to
        // 5000 and the missed seconds get no lines of their own.
        m_next = m_clock.elapsed() / 1000 * 1000 + 1000;
        const Importer::Counts& n = m_importer.counts();
        std::fprintf(stderr, "%.1f s: seen %lld stored %lld\n", m_clock.elapsed() / 1000.0, n.seen,
                     n.inserted + n.refreshed);
        std::fflush(stderr);
    }
    void pauseAnimation() override {}
    void resumeAnimation() override {}

private:
    // Held by reference, so that counts() gives the running figures. The importer must outlive
    // this object.
    const Importer& m_importer;
    QElapsedTimer m_clock;
    qint64 m_next = 1000;
};

struct ImportRequest
{
    QString dir;
    QString location;
    // Choice 1 accepts the artist given here and any other value ignores the separator, as the
    // window form below reads it. The default is therefore to ignore; --accept replaces the whole
    // answer.
    SeparatorAnswer answer{2, QStringLiteral("[None]"), 1};
    bool tagNames = false;
    bool refresh = false;
    bool selection = false;
    bool window = true;
    // Empty means that the run starts from whatever catalogue is in the program folder.
    QString catalogueFile;
};

const char* const importUsage =
    "DIR LOCATION [--accept ARTIST] [--tag-names] [--refresh] [--selection] [--catalogue FILE] "
    "[--no-window]";

// Both forms end with these two lines, so that their figures can be set side by side.
void printOutcome(const char* form, qint64 before, qint64 after, double seconds)
{
    std::printf("records in catalogue: %lld before, %lld after (%lld added), peak memory "
                "%.1f MiB\n",
                before, after, after - before, peakMemoryMiB());
    std::printf("import %s: %.3f s\n", form, seconds);
}

// Builds by hand what the window otherwise provides: state, open tables, file panel and prompt
// answers. The tables must be open before the first recordCount, and the panel must exist before
// the importer that refers to it.
int importWithoutWindow(const ImportRequest& r)
{
    MainState state;
    state.ImportTagNames = r.tagNames;
    state.ImportRefreshDuplicates = r.refresh;
    Catalogue catalogue(ProgramFolder());
    catalogue.CreateMissingFiles();
    catalogue.OpenTables();
    catalogue.StartUpOrder();
    const qint64 before = catalogue.tMp3->recordCount();
    enterFolder(r.dir);
    FolderPanel panel(catalogue, r.dir, QStringLiteral("*.mp3"));
    if (r.selection) {
        // The names come from the panel's own rows, so the selection matches what the panel lists,
        // in its order.
        QStringList all;
        for (int row = 0; row < panel.count(); ++row)
            all << panel.item(row);
        panel.select(all);
    }
    StandingAnswer separator(r.answer);
    BenchPrompter prompts; // answers the Location prompt
    prompts.typed = r.location;
    Importer importer(state, catalogue, panel, separator);
    // The factory keeps a reference to importer, a local of this function, so it must not be used
    // once the importer is gone. Setting an empty factory after the run takes it out again.
    setProgressFactory([&importer](const QString&, BusyClip, int) {
        return std::make_unique<ProgressLine>(importer);
    });
    // Opening the catalogue, listing the folder and selecting are done by now, so the figure
    // covers the import alone.
    QElapsedTimer timer;
    timer.start();
    if (r.selection)
        importer.ImportSelectedFiles();
    else
        importer.ImportFolderTree();
    setProgressFactory({});
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    const Importer::Counts& n = importer.counts();
    // The rate counts files seen, including those left out: 10000 seen in 4 s print as 2500
    // files/s even if few were stored.
    std::printf("seen %lld inserted %lld refreshed %lld left out %lld: %.0f files/s\n", n.seen,
                n.inserted, n.refreshed, n.leftOut(), double(n.seen) / seconds);
    printOutcome("without the window", before, catalogue.tMp3->recordCount(), seconds);
    return 0;
}

// A click toggles the box, so it is clicked only when its state differs from the wanted one;
// clicking a box that is already right would turn it off. It uses click because setChecked would
// not emit the clicked signal a user's click does.
void checkOnce(QAbstractButton* box, bool on)
{
    if (box->isChecked() != on)
        box->click();
}

// Both dialog handlers are registered before the timed click, since that click is what brings the
// dialogs up. They write to locals of this function through references, which is how the results
// get back here.
int importThroughWindow(const ImportRequest& r)
{
    WindowBench bench;
    Tmp3db& w = bench.window();
    const qint64 before = w.catalogue.tMp3->recordCount();
    bench.prompts().typed = r.location;
    bench.openFolder(r.dir);
    if (r.selection) {
        bench.selectAll();
        // With nothing selected there is no import to time, so the run ends here with exit code 1.
        if (w.fileListBox->selectedCount() == 0) {
            std::fprintf(stderr, "no file of %s to select\n", qPrintable(r.dir));
            return 1;
        }
    }
    int separatorShown = 0;
    bench.whenEachShown<TSep>([&](TSep& sep) {
        ++separatorShown;
        // The standing answer: its "Always" choice keeps the prompt from coming back.
        sep.alwaysAccept->click();
        // The artist goes into the edit before the button is clicked, as the click is what hands
        // the answer over.
        if (r.answer.choice == 1) {
            sep.artistEdit->setText(r.answer.artist);
            sep.acceptButton->click();
        } else {
            sep.ignoreButton->click();
        }
    });
    // Tells a real run from one where the click opened no import dialog; without it, the latter
    // would print a very short time as if it were a result.
    bool asked = false;
    bench.whenEachShown<TimportDlg>([&](TimportDlg& dlg) {
        asked = true;
        (r.selection ? dlg.importSelection : dlg.importTree)->click();
        // The boxes are set before importButton is clicked, because that click starts the import
        // with the options as they stand.
        checkOnce(dlg.tagNames, r.tagNames);
        checkOnce(dlg.refreshDuplicates, r.refresh);
        dlg.importButton->click();
    });
    const double seconds = bench.timeClick([&] { w.import->click(); });
    if (!asked) {
        std::fprintf(stderr, "the import dialog never showed\n");
        return 1;
    }
    std::printf("separator prompt shown %d times\n", separatorShown);
    printOutcome("through the window", before, w.catalogue.tMp3->recordCount(), seconds);
    return 0;
}

// Returns 2 for bad arguments, 1 for a run that failed and otherwise the result of the chosen
// form.
int runImport(const QStringList& args)
{
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: import %s\n", importUsage);
        return 2;
    }
    ImportRequest r;
    // Made absolute so that a later change of the current folder cannot change what it names.
    r.dir = QDir(args.at(0)).absolutePath();
    r.location = args.at(1);
    for (int i = 2; i < args.size(); ++i) {
        const QString& a = args.at(i);
        // An option with a value takes the next argument by advancing i. If it is the last
        // argument, the size test fails and it falls through to the unknown option message.
        if (a == QLatin1String("--accept") && i + 1 < args.size())
            r.answer = SeparatorAnswer{1, args.at(++i), 1};
        else if (a == QLatin1String("--tag-names"))
            r.tagNames = true;
        else if (a == QLatin1String("--refresh"))
            r.refresh = true;
        else if (a == QLatin1String("--selection"))
            r.selection = true;
        else if (a == QLatin1String("--no-window"))
            r.window = false;
        else if (a == QLatin1String("--catalogue") && i + 1 < args.size())
            r.catalogueFile = args.at(++i);
        else {
            std::fprintf(stderr, "unknown option %s\n", qPrintable(a));
            return 2;
        }
    }
    if (!QFileInfo(r.dir).isDir()) {
        std::fprintf(stderr, "no folder %s\n", qPrintable(r.dir));
        return 2;
    }
    // The copy has to be in place before either form opens the catalogue.
    if (!r.catalogueFile.isEmpty() && !useCatalogueCopy(r.catalogueFile))
        return 1;
    try {
        return r.window ? importThroughWindow(r) : importWithoutWindow(r);
    } catch (const Error& e) {
        std::fprintf(stderr, "import failed: %s\n", qPrintable(e.message()));
        return 1;
    }
}

// Folder 3, file 7 gives Artist 003, Title 03007, Album 3, year 1960 + 10 = 1970 and genre 10. The
// remainders keep years within 1960 to 2019 and genres within 0 to 110.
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
    // An ID3v1 tag is the last 128 bytes of a file, so it is appended; if the source audio already
    // ends in a tag, the new one is the one found at the end.
    return audio + QByteArray(reinterpret_cast<const char*>(tag.bytes.data()), 128);
}

// Four bytes of seven bits each, highest first, as the ID3v2 tag header wants its size. The loop
// fills from the last byte: 2038 is 15 * 128 + 118 and becomes 00 00 0F 76. Sizes must stay below
// 2^28.
QByteArray syncsafe(qint64 n)
{
    QByteArray out(4, 0);
    for (int i = 3; i >= 0; --i, n >>= 7)
        out[i] = char(n & 0x7f);
    return out;
}

// The ten-byte header is the id, the body size and two zero flag bytes. In ID3v2.3 this size is a
// plain big-endian number, not a syncsafe one, and leaves out the header: the body of "Title 7"
// with its encoding byte gives 00 00 00 08.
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
    // The leading zero byte says that the text is ISO-8859-1.
    QByteArray frames = frame("TIT2", '\0' + QByteArray("Title ") + QByteArray::number(file));
    frames += frame("TPE1", '\0' + QByteArray("Artist ") + QByteArray::number(folder));
    if (pictureBytes > 0) {
        // The length is given because the literal holds zero bytes: text encoding, MIME type with
        // its terminator, picture type 3 (front cover) and an empty description, 14 bytes in all.
        QByteArray picture("\0image/jpeg\0\x03\0", 14);
        picture.reserve(picture.size() + pictureBytes);
        for (qint64 i = 0; i < pictureBytes; ++i)
            picture += char((i * 131 + file) & 0xff);
        frames += frame("APIC", picture);
    }
    // The 10 is the tag header. For folder 0, file 0 and a total of 2048, the two text frames take
    // 37 bytes, which leaves 2001 of padding. Frames larger than the total get none, and the tag
    // then exceeds it.
    const qint64 padding = std::max<qint64>(0, total - 10 - frames.size());
    frames += QByteArray(padding, 0);
    // The size in the header covers frames and padding but not the header's own ten bytes.
    return QByteArray("ID3\x03\0\0", 6) + syncsafe(frames.size()) + frames;
}

int makeTree(const QStringList& given)
{
    QStringList args = given;
    // removeAll takes the option out wherever it stands, so the positions of the other arguments
    // below hold.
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
        // A source file that cannot be opened is passed over; only an empty list stops the run.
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
            // The same numbers as in the ID3v1 tag: folder 3, file 7 is "Artist 003 - Title
            // 03007.mp3". Titles stay distinct across folders up to 1000 files a folder.
            const QString name = QStringLiteral("Artist %1 - Title %2.mp3")
                                     .arg(d, 3, 10, QLatin1Char('0'))
                                     .arg(d * 1000 + i, 5, 10, QLatin1Char('0'));
            // Starting one source further in each folder varies which audio goes with which file
            // number.
            QByteArray bytes = withTag(audio.at((d + i) % audio.size()), d, i);
            // Multiples of 20 are also even, so this test must come first. Of 100 files, 5 get the
            // picture, 45 the small tag and 50 neither.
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

// Nothing here calls runImport or makeTree directly; they are handed over through these two
// namespace-scope objects.
const Registration importEntry{{"import", importUsage, runImport, true}};
const Registration treeEntry{
    {"makeimporttree", "DIR [FOLDERS [FILES [SOURCE]]] [--id3v2]", makeTree}};

} // namespace
} // namespace vantuna::bench
