// vantuna-bench rename DIR [--no-window]: Extended Rename over every file of DIR's first folder
// that holds files, selected, and Global Rename over DIR (Remove Characters "_", Change Text
// Capitalized, no prompt), each followed by Undo Rename, through the menu items of the main
// window and their options dialog; with --no-window through the runs the menu items call, first
// the floor: the tree renamed by a bare loop of rename calls, there and back; last the undo
// pairs alone, committed one by one as the run commits them.
// vantuna-bench makerenametree DIR [FOLDERS [FILES]]: the fixture, "artist_NNN_-_title_NNNNN.mp3".

#include "bench.h"
#include "benchprompter.h"
#include "windowbench.h"

#include "catalogue/catalogue.h"
#include "app/mp3main.h"
#include "metadata/mainstate.h"
#include "importrename/folderpanel.h"
#include "importrename/forms/uRename.h"
#include "importrename/forms/uSep.h"
#include "importrename/globalrename.h"
#include "importrename/renamerun.h"
#include "importrename/undolog.h"
#include "platform/errors.h"
#include "platform/filelisting.h"
#include "platform/programfolder.h"
#include "platform/widgets/filecontrols.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

namespace vantuna::bench {
namespace {

// Answers the rename runs with no dialog: a request for options gets the same fixed set, a prompt
// gets a default-constructed reply, and a change of the undo entry's state is dropped. It holds no
// state, so one instance serves both renames and both undos. answerOptions makes the same choices
// in the real dialog, so a rule changed here has to change there too, or the figures of the two
// forms no longer describe the same work.
class FixedOptions final : public RenameUi
{
public:
    // The defaults handed in are ignored, so the run does not depend on stored settings. The
    // optional always holds a value.
    std::optional<TRenameOptions> askRenameOptions(const RenameDefaults&) override
    {
        TRenameOptions o;
        o.RemoveCharacters = true;
        o.CharactersToRemove = QStringLiteral("_");
        o.ChangeText = true;
        o.Capitalized = true;
        o.TagMode = 255;
        return o;
    }
    RenamePromptReply askRename(const RenamePromptRequest&) override { return {}; }
    void setUndoEnabled(bool) override {}
};

// Gives one fixed answer whatever the arguments are, so that no separator question can stop the
// run without a window. In the window form the TSep handler clicks the abort button instead.
class NoSeparator final : public SeparatorPrompt
{
public:
    SeparatorAnswer ask(const QString&, const QString&, std::uint8_t) override
    {
        return SeparatorAnswer{3, {}, 0};
    }
};

// Lists full paths, hidden files included and folders left out. The directory iterator promises no
// order, so the list is sorted; that lets callers compare two listings with == or position by
// position.
QStringList treeNames(const QString& root)
{
    QStringList names;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        names << it.next();
    names.sort();
    return names;
}

struct Floor
{
    double there = 0; // seconds for the loop to the new names
    double back = 0;
    // Stays true for an empty list, and goes false as soon as one rename in either direction
    // fails.
    bool ok = true;
};

// Renames every file to its name with spaces for underscores and then back, so that the tree ends
// as it began when all calls succeed. For example, "artist_000_-_title_00001.mp3" becomes "artist
// 000 - title 00001.mp3". Both names are built and encoded before the timer starts, which leaves
// little but the rename calls in the two times.
Floor bareRenameLoop(const QStringList& files)
{
    std::vector<std::pair<QByteArray, QByteArray>> names;
    names.reserve(files.size());
    for (const QString& file : files) {
        const QFileInfo info(file);
        QString name = info.fileName();
        name.replace(QLatin1Char('_'), QLatin1Char(' '));
        // Only the file name is altered; the folder part is kept as it is, because a folder such
        // as "folder_000" is not renamed and the new path must still lead into it.
        names.emplace_back(QFile::encodeName(file),
                           QFile::encodeName(info.path() + QLatin1Char('/') + name));
    }
    Floor floor;
    QElapsedTimer timer;
    timer.start();
    // The call stands to the left of &&, so it is made even after an earlier failure. With the
    // operands swapped, the first failure would skip all the renames that follow.
    for (const auto& [from, to] : names)
        floor.ok = std::rename(from.constData(), to.constData()) == 0 && floor.ok;
    floor.there = double(timer.nsecsElapsed()) / 1e9;
    timer.restart();
    for (const auto& [from, to] : names)
        floor.ok = std::rename(to.constData(), from.constData()) == 0 && floor.ok;
    floor.back = double(timer.nsecsElapsed()) / 1e9;
    return floor;
}

// The first folder of the tree, in name order, that holds files of its own.
QString selectionFolder(const QStringList& files)
{
    // Relies on the sorted list of treeNames. An empty tree gives a null string, since first() may
    // not be called on an empty list.
    return files.isEmpty() ? QString() : QFileInfo(files.first()).path();
}

// Gives bare names, not paths, of this one folder without its subfolders. The order by name is
// what makes a listing before and one after a rename comparable by position.
QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// Compares two sorted listings position by position, so it counts differing positions and not
// renames as such: a, b, c against b, c, d gives 3. In the fixture tree the underscores sit at the
// same places in every name, the order survives the rename, and the count equals the number of
// files renamed.
qint64 namesChanged(const QStringList& before, const QStringList& after)
{
    qint64 changed = 0;
    for (qsizetype i = 0; i < before.size() && i < after.size(); ++i)
        changed += before.at(i) != after.at(i);
    // The loop ends with the shorter list, and the surplus of the longer one counts as changed: 5
    // names before and 3 after compare three pairs and add 2.
    return changed + std::abs(before.size() - after.size());
}

// Both forms print these lines, so that their figures can be set side by side.
struct Step
{
    // Not owned; the callers pass string literals, which outlive the vector of steps.
    const char* what;
    qint64 files = 0;
    qint64 changed = 0; // names changed by the rename; for an undo, names not restored
    double seconds = 0;
};

// The form follows the step's name, as in "its undo without the window: 100 files, 0 names
// changed, 0.250 s". For an undo, 0 is the full success.
void printSteps(const char* form, const std::vector<Step>& steps)
{
    for (const Step& s : steps)
        std::printf("%s %s: %lld files, %lld names changed, %.3f s\n", s.what, form, s.files,
                    s.changed, s.seconds);
}

// Each rename is followed by its undo, so the steps start from the same names and can all be
// measured against the one list taken at the top. Returns 0 only if that list is matched again
// after the last undo.
int renameWithoutWindow(const QString& dir)
{
    const QStringList before = treeNames(dir);
    const Floor floor = bareRenameLoop(before);
    // The tree is listed again because all later figures are differences from this list; a floor
    // loop that left a file under another name would spoil them.
    if (!floor.ok || treeNames(dir) != before) {
        std::fprintf(stderr, "rename failed: the bare loop could not rename the tree\n");
        return 1;
    }
    Catalogue catalogue(ProgramFolder());
    catalogue.CreateMissingFiles();
    catalogue.OpenTables();
    // The undo table is opened here by its own call; its record count is read after the global
    // rename.
    catalogue.tUndoRen->open();
    MainState state;
    BenchPrompter prompts; // yes to the undo's question
    prompts.answerYes = true;
    FixedOptions options;
    NoSeparator separator;
    std::vector<Step> steps;

    const QString folder = selectionFolder(before);
    const QStringList selected = filesIn(folder);
    QElapsedTimer timer;
    timer.start();
    // The rename and its undo use separate RenameRun objects, so what the undo needs has to pass
    // through the catalogue and the state they share.
    RenameRun(catalogue, state, options).ExtendedRename(folder, selected);
    steps.push_back({"extended rename of the selection", selected.size(),
                     namesChanged(selected, filesIn(folder)), timer.nsecsElapsed() / 1e9});
    timer.restart();
    RenameRun(catalogue, state, options).UndoRename();
    steps.push_back({"its undo", selected.size(), namesChanged(selected, filesIn(folder)),
                     timer.nsecsElapsed() / 1e9});

    enterFolder(dir);
    FolderPanel panel(catalogue, dir, QStringLiteral("*.mp3"));
    // Restarted only after the folder is entered and the panel built, so that this preparation is
    // not counted as renaming.
    timer.restart();
    GlobalRename(catalogue, state, panel, separator, options);
    // Read before the tree is listed again, since walking it would otherwise add to the rename's
    // time.
    const double renameSeconds = double(timer.nsecsElapsed()) / 1e9;
    // Counts two log records for a renamed file, so 20000 records mean 10000 renames. The figure
    // is printed beside the names changed on disk, which are found without the log.
    const qint64 renamed = catalogue.tUndoRen->recordCount() / 2;
    const qint64 changed = namesChanged(before, treeNames(dir));
    steps.push_back({"global rename", before.size(), changed, renameSeconds});

    timer.restart();
    RenameRun(catalogue, state, options).UndoRename();
    const double undoSeconds = double(timer.nsecsElapsed()) / 1e9;
    // Compared with the list from before the first step, not with the state just before the global
    // rename.
    const bool restored = treeNames(dir) == before;
    steps.push_back({"its undo", before.size(), namesChanged(before, treeNames(dir)), undoSeconds});

    // What the log alone costs: the same pairs written and committed one by one, no file
    // moved, so the share of the renames' time that the commits take shows.
    UndoLog log(catalogue);
    // Emptied before the timer restarts, so that neither old pairs nor the clearing enter the
    // measurement.
    log.Clear();
    timer.restart();
    {
        // The block ends the guard before the time is read, so whatever its destructor does is
        // part of the figure.
        const UndoRunGuard pairs(catalogue);
        for (const QString& file : before)
            log.WritePair(file, file + QStringLiteral(".x"));
    }
    const double pairSeconds = double(timer.nsecsElapsed()) / 1e9;
    // The pairs written above name files that were never moved, so they are not left behind for a
    // later undo.
    log.Clear();

    std::printf("files %lld, renamed %lld (names changed %lld)\n", qint64(before.size()), renamed,
                changed);
    const double files = double(before.size());
    std::printf("floor:  %.3f s, %.0f renames/s there, %.0f renames/s back "
                "(a bare loop of rename calls)\n",
                floor.there + floor.back, files / floor.there, files / floor.back);
    // The factor compares seconds per rename: 10000 renames in 2 s take 0.0002 s each, and a floor
    // of 0.05 s for 10000 files takes 0.000005 s each, which prints as 40.0x. Dividing by the
    // renamed count keeps files that needed no new name out of the rate.
    std::printf("rename: %.3f s, %.0f renames/s, %.1fx the floor\n", renameSeconds,
                double(renamed) / renameSeconds,
                (renameSeconds / double(renamed)) / (floor.there / files));
    std::printf("undo:   %.3f s, %.0f renames/s, %.1fx the floor\n", undoSeconds,
                double(renamed) / undoSeconds,
                (undoSeconds / double(renamed)) / (floor.back / files));
    std::printf("pairs:  %.3f s, %.0f pairs/s committed with no rename, %.1fx the floor\n",
                pairSeconds, files / pairSeconds, (pairSeconds / files) / (floor.there / files));
    printSteps("without the window", steps);
    std::printf("every file has its first name back: %s; peak memory %.1f MiB\n",
                restored ? "yes" : "NO", peakMemoryMiB());
    return restored ? 0 : 1;
}

// The options dialog answered as FixedOptions answers it.
void answerOptions(TRenWiz& wiz)
{
    // Uses click and not setChecked, so that the clicked signal is sent as it is for a user. A
    // click toggles, hence the test of the present state first; the box ends unchecked however the
    // dialog opened.
    if (wiz.findReplaceCheck->isChecked())
        wiz.findReplaceCheck->click();
    for (QCheckBox* rule : {wiz.removeCharactersCheck, wiz.changeTextCheck})
        if (!rule->isChecked())
            rule->click();
    wiz.charactersEdit->setText(QStringLiteral("_"));
    wiz.capitalizedRadio->click();
    if (QAbstractButton* tagMode = wiz.tagModeGroup->checkedButton()) {
        // An exclusive button group does not let its checked button be unchecked, so exclusivity
        // is lifted for the one call and then put back.
        wiz.tagModeGroup->setExclusive(false);
        tagMode->setChecked(false);
        wiz.tagModeGroup->setExclusive(true);
    }
    if (wiz.promptCheck->isChecked())
        wiz.promptCheck->click();
    // Has to come last, as it accepts the dialog with the choices made so far.
    wiz.okButton->click();
}

// Takes the same four steps as the form without a window, in the same order. The dialog handlers
// are set up before the first entry is triggered, because the dialogs open while the trigger is
// still running.
int renameThroughWindow(const QString& dir)
{
    const QStringList before = treeNames(dir);
    WindowBench bench;
    Tmp3db& w = bench.window();
    bench.prompts().answerYes = true; // to the undo's question
    int optionsShown = 0;
    bench.whenEachShown<TRenWiz>([&](TRenWiz& wiz) {
        ++optionsShown;
        answerOptions(wiz);
    });
    int separatorShown = 0;
    // The number of prompts is only printed; unlike the count of options dialogs, it does not
    // affect the exit code.
    bench.whenEachShown<TSep>([&](TSep& sep) {
        ++separatorShown;
        sep.abortButton->click();
    });
    std::vector<Step> steps;

    const QString folder = selectionFolder(before);
    const QStringList selected = filesIn(folder);
    bench.openFolder(folder);
    bench.selectAll();
    // Opening the folder and selecting its files come before this call, so the time covers the
    // menu entry alone, with the options dialog in it.
    double seconds = bench.timeClick([&] { w.extendedRenameEntry->trigger(); });
    steps.push_back({"extended rename of the selection", w.fileListBox->count(),
                     namesChanged(selected, filesIn(folder)), seconds});
    seconds = bench.timeClick([&] { w.undoRenameEntry->trigger(); });
    steps.push_back(
        {"its undo", selected.size(), namesChanged(selected, filesIn(folder)), seconds});

    bench.openFolder(dir);
    seconds = bench.timeClick([&] { w.globalRenameEntry->trigger(); });
    steps.push_back(
        {"global rename", before.size(), namesChanged(before, treeNames(dir)), seconds});
    seconds = bench.timeClick([&] { w.undoRenameEntry->trigger(); });
    const bool restored = treeNames(dir) == before;
    steps.push_back({"its undo", before.size(), namesChanged(before, treeNames(dir)), seconds});

    std::printf("options dialog shown %d times, separator prompt %d times\n", optionsShown,
                separatorShown);
    printSteps("through the window", steps);
    std::printf("every file has its first name back: %s; peak memory %.1f MiB\n",
                restored ? "yes" : "NO", peakMemoryMiB());
    // Two is one options dialog for each rename. Another count means that a rename did not ask, or
    // asked again, and the run fails even if the names are back.
    return restored && optionsShown == 2 ? 0 : 1;
}

// Exit codes are 2 for wrong arguments, 1 for a failed run and 0 for success.
int runRename(const QStringList& given)
{
    QStringList args = given;
    // removeAll returns how many it took out, so the flag may stand before or after DIR, and 0
    // means that the window is wanted.
    const bool window = args.removeAll(QStringLiteral("--no-window")) == 0;
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: rename DIR [--no-window]\n");
        return 2;
    }
    const QString dir = normalizeFolder(args.at(0));
    try {
        return window ? renameThroughWindow(dir) : renameWithoutWindow(dir);
    } catch (const Error& e) {
        std::fprintf(stderr, "rename failed: %s\n", qPrintable(e.message()));
        return 1;
    }
}

// Makes empty files, 100 folders of 100 unless told otherwise. Files already there under the same
// names are truncated, and a count that is not a number parses as 0.
int makeTree(const QStringList& args)
{
    if (args.isEmpty()) {
        std::fprintf(stderr, "usage: makerenametree DIR [FOLDERS [FILES]]\n");
        return 2;
    }
    const QString root = args.at(0);
    const int folders = args.size() > 1 ? args.at(1).toInt() : 100;
    const int files = args.size() > 2 ? args.at(2).toInt() : 100;
    for (int f = 0; f < folders; ++f) {
        const QString folder = root + QStringLiteral("/folder_%1").arg(f, 3, 10, QLatin1Char('0'));
        if (!QDir().mkpath(folder)) {
            std::fprintf(stderr, "cannot make %s\n", qPrintable(folder));
            return 1;
        }
        for (int i = 0; i < files; ++i) {
            // The title number is folder * 1000 + index: folder 2, file 5 gives
            // "artist_002_-_title_02005.mp3". Up to 1000 files a folder, no title number occurs
            // twice in the tree. The zero padding makes name order match number order.
            QFile file(folder + QStringLiteral("/artist_%1_-_title_%2.mp3")
                                    .arg(f, 3, 10, QLatin1Char('0'))
                                    .arg(f * 1000 + i, 5, 10, QLatin1Char('0')));
            if (!file.open(QIODevice::WriteOnly)) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
                return 1;
            }
        }
    }
    std::printf("%d files in %d folders\n", folders * files, folders);
    return 0;
}

const Registration rename{{"rename", "DIR [--no-window]", runRename, true}};
const Registration tree{{"makerenametree", "DIR [FOLDERS [FILES]]", makeTree}};

} // namespace
} // namespace vantuna::bench
