// vantuna-bench cache N: a memory cache of N entries over 100 folders: the list export's text of
// every entry, and the delete of every other one.
// vantuna-bench cache --import DIR LOCATION [--no-window]: the cache of the folder tree DIR
// imported into the program folder's catalogue: in the main window, the cache filled by Import
// with "Import into cache" (the rename options changing no name) and then the cache window's
// Import over every entry; with --no-window the same entries through the cache import alone.
// vantuna-bench cache --fill DIR LOCATION [--no-window]: the fill alone: in the main window as
// above, up to the cache window holding every entry; with --no-window the same walk into a core
// cache list.

#include "bench.h"
#include "benchprompter.h"
#include "windowbench.h"

#include "catalogue/catalogue.h"
#include "app/mp3main.h"
#include "metadata/mainstate.h"
#include "importrename/cachelist.h"
#include "importrename/folderpanel.h"
#include "importrename/folderwalk.h"
#include "importrename/globalrename.h"
#include "importrename/importer.h"
#include "importrename/forms/uCache.h"
#include "importrename/forms/uImpDlg.h"
#include "importrename/forms/uRename.h"
#include "importrename/forms/uSep.h"
#include "platform/errors.h"
#include "platform/filelisting.h"
#include "platform/programfolder.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include <cstdio>

namespace vantuna::bench {
namespace {

int runList(int n)
{
    MainState state;
    state.TemplateList = {QStringLiteral("artist - title")};
    CacheList cache;
    for (int i = 0; i < n; ++i) {
        const QString folder = QStringLiteral("/media/cdrom/Disc %1/")
                                   .arg(qint64(i) * 100 / n, 3, 10, QLatin1Char('0'));
        const QString name = i % 10 ? QStringLiteral("Band %1 - Song %2.mp3").arg(i % 97).arg(i)
                                    : QStringLiteral("untitled %1.mp3").arg(i);
        cache.append(CacheEntry{name, folder + name, 3'000'000 + i, folder});
    }
    cache.selectAll();
    QElapsedTimer timer;
    timer.start();
    const QStringList lines = CacheListLines(cache, state, false);
    const double exportSeconds = timer.nsecsElapsed() / 1e9;
    for (int row = 0; row < cache.count(); row += 2)
        cache.select(row, false);
    timer.restart();
    cache.deleteSelected();
    const double deleteSeconds = timer.nsecsElapsed() / 1e9;
    std::printf("cache %d entries: export text %.3f s (%lld lines), delete of every other "
                "%.4f s, %d left, peak %.0f MiB\n",
                n, exportSeconds, static_cast<long long>(lines.size()), deleteSeconds,
                cache.count(), peakMemoryMiB());
    return 0;
}

// The separator prompt's standing answer of the import benchmark: ignore, always.
class IgnoreAlways final : public SeparatorPrompt
{
public:
    SeparatorAnswer ask(const QString&, const QString&, std::uint8_t) override
    {
        return SeparatorAnswer{2, QStringLiteral("[None]"), 1};
    }
};

void printOutcome(const char* form, qint64 entries, qint64 before, qint64 after, double seconds)
{
    std::printf("cache of %lld entries; records in catalogue: %lld before, %lld after (%lld "
                "added), peak memory %.1f MiB\n",
                entries, before, after, after - before, peakMemoryMiB());
    std::printf("cache import %s: %.3f s\n", form, seconds);
}

// The entries the cache fill makes of the tree when the rename options change no name.
int importWithoutWindow(const QString& dir, const QString& location)
{
    Catalogue catalogue(ProgramFolder());
    catalogue.CreateMissingFiles();
    catalogue.OpenTables();
    catalogue.StartUpOrder();
    const qint64 before = catalogue.tMp3->recordCount();
    MainState state;
    CacheList cache;
    QStringList files;
    QDirIterator it(dir, {QStringLiteral("*.mp3")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    files.sort();
    for (const QString& file : files) {
        const QFileInfo info(file);
        cache.append(
            CacheEntry{info.fileName(), file, info.size(), WithClosingSeparator(info.path())});
    }
    cache.selectAll();
    enterFolder(dir);
    FolderPanel panel(catalogue, dir, QStringLiteral("*.mp3"));
    IgnoreAlways separator;
    BenchPrompter prompts;
    prompts.typed = location;
    QElapsedTimer timer;
    timer.start();
    ImportFromCache(cache, {}, state, catalogue, panel, separator);
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    printOutcome("without the window", cache.count(), before, catalogue.tMp3->recordCount(),
                 seconds);
    return 0;
}

// The cache window's end of the walk without the window: the rename options of the window's
// fill, the entries into a core cache list.
class CacheFillUi final : public RenameUi
{
public:
    std::optional<TRenameOptions> askRenameOptions(const RenameDefaults&) override
    {
        TRenameOptions options;
        options.RemoveCharacters = true;
        options.CharactersToRemove = QStringLiteral("_");
        options.TagMode = 255;
        return options;
    }
    RenamePromptReply askRename(const RenamePromptRequest&) override { return {}; }
    void setUndoEnabled(bool) override {}
    void addCacheEntry(const CacheEntry& entry) override { cache.append(entry); }

    CacheList cache;
};

class TreeIntoCache final : public ImportDialogPrompt
{
public:
    std::optional<ImportDialogAnswer> ask(const QString&, bool) override
    {
        ImportDialogAnswer answer;
        answer.mode = 1;
        answer.intoCache = true;
        return answer;
    }
};

int fillWithoutWindow(const QString& dir)
{
    Catalogue catalogue(ProgramFolder());
    catalogue.CreateMissingFiles();
    catalogue.OpenTables();
    catalogue.StartUpOrder();
    MainState state;
    enterFolder(dir);
    FolderPanel panel(catalogue, dir, QStringLiteral("*.mp3"));
    IgnoreAlways separator;
    BenchPrompter prompts;
    CacheFillUi ui;
    RunRenameSteps steps(catalogue, state, ui, panel);
    Importer importer(state, catalogue, panel, separator, &steps);
    TreeIntoCache dialog;
    QElapsedTimer timer;
    timer.start();
    importer.importClick(dialog);
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    std::printf("cache of %d entries, peak memory %.1f MiB\n", ui.cache.count(), peakMemoryMiB());
    std::printf("cache fill without the window: %.3f s\n", seconds);
    return 0;
}

// Import with "Import into cache" from the main window, up to the cache window holding the tree;
// nullptr when the window did not open.
Tcache* fillThroughWindow(WindowBench& bench, const QString& dir, double& seconds)
{
    Tmp3db& w = bench.window();
    bench.openFolder(dir);
    bench.whenEachShown<TimportDlg>([](TimportDlg& dlg) {
        dlg.importTree->click();
        if (!dlg.intoCache->isChecked())
            dlg.intoCache->click();
        dlg.importButton->click();
    });
    bench.whenEachShown<TRenWiz>([](TRenWiz& wiz) {
        // One rule that changes none of the tree's names, no prompt.
        for (QCheckBox* rule : {wiz.findReplaceCheck, wiz.changeTextCheck, wiz.promptCheck})
            if (rule->isChecked())
                rule->click();
        if (!wiz.removeCharactersCheck->isChecked())
            wiz.removeCharactersCheck->click();
        wiz.charactersEdit->setText(QStringLiteral("_"));
        if (QAbstractButton* tagMode = wiz.tagModeGroup->checkedButton()) {
            wiz.tagModeGroup->setExclusive(false);
            tagMode->setChecked(false);
            wiz.tagModeGroup->setExclusive(true);
        }
        wiz.okButton->click();
    });
    seconds = bench.timeClick([&] { w.import->click(); });
    const QList<Tcache*> caches = w.findChildren<Tcache*>();
    if (caches.size() != 1) {
        std::fprintf(stderr, "the cache window did not open\n");
        return nullptr;
    }
    return caches.front();
}

int fillOnlyThroughWindow(const QString& dir)
{
    WindowBench bench;
    double seconds = 0;
    Tcache* cache = fillThroughWindow(bench, dir, seconds);
    if (!cache)
        return 1;
    std::printf("cache of %d entries, peak memory %.1f MiB\n", cache->entries().count(),
                peakMemoryMiB());
    std::printf("cache fill through the window: %.3f s\n", seconds);
    return 0;
}

int importThroughWindow(const QString& dir, const QString& location)
{
    WindowBench bench;
    Tmp3db& w = bench.window();
    const qint64 before = w.catalogue.tMp3->recordCount();
    int separatorShown = 0;
    bench.whenEachShown<TSep>([&](TSep& sep) {
        ++separatorShown;
        sep.alwaysAccept->click();
        sep.ignoreButton->click();
    });
    double fillSeconds = 0;
    Tcache* filled = fillThroughWindow(bench, dir, fillSeconds);
    if (!filled)
        return 1;
    Tcache& cache = *filled;
    const int entries = cache.entries().count();
    std::printf("cache filled through the window with %d entries: %.3f s\n", entries, fillSeconds);
    cache.selectAllButton->click();
    bench.prompts().typed = location;
    const double seconds = bench.timeClick([&] { cache.importButton->click(); });
    std::printf("separator prompt shown %d times\n", separatorShown);
    printOutcome("through the window", entries, before, w.catalogue.tMp3->recordCount(), seconds);
    return 0;
}

int runImport(const QStringList& args, bool fillOnly)
{
    if (args.size() < 2 || args.size() > 3 ||
        (args.size() == 3 && args.at(2) != QLatin1String("--no-window"))) {
        std::fprintf(stderr, "usage: cache --import|--fill DIR LOCATION [--no-window]\n");
        return 2;
    }
    const QString dir = QDir(args.at(0)).absolutePath();
    if (!QFileInfo(dir).isDir()) {
        std::fprintf(stderr, "no folder %s\n", qPrintable(dir));
        return 2;
    }
    try {
        const bool window = args.size() == 2;
        if (fillOnly)
            return window ? fillOnlyThroughWindow(dir) : fillWithoutWindow(dir);
        return window ? importThroughWindow(dir, args.at(1)) : importWithoutWindow(dir, args.at(1));
    } catch (const Error& e) {
        std::fprintf(stderr, "cache import failed: %s\n", qPrintable(e.message()));
        return 1;
    }
}

int run(const QStringList& args)
{
    if (args.value(0) == QLatin1String("--import") || args.value(0) == QLatin1String("--fill"))
        return runImport(args.mid(1), args.value(0) == QLatin1String("--fill"));
    const int n = args.value(0).toInt();
    if (n <= 0)
        return 2;
    return runList(n);
}

Registration registration({"cache", "N | --import|--fill DIR LOCATION [--no-window]", run, true});

} // namespace
} // namespace vantuna::bench
