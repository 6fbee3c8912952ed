// A folder of the tree that the user may not open (lost+found at the root of every ext4 disk):
// each walk over the tree passes it over, takes the rest and says so once at its end.

#include "import_fixture.h"
#include "rename_fixture.h"

#include "importrename/folderwalk.h"
#include "importrename/globalrename.h"
#include "platform/errors.h"
#include "platform/filelisting.h"

#include <QDirIterator>
#include <QFile>

#include <gtest/gtest.h>

#include <cstdio>
#include <tuple>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace vantuna::test {
namespace {

QString S(const char* text)
{
    return QString::fromUtf8(text);
}

// Picks the branch of walkTree, and with it what counts as taken: the Path of a record, the path
// of a cache entry, or a file whose name has changed.
enum class Walk
{
    Import,
    Cache,
    GlobalRename,
};

// How a folder is kept shut: its own mode (000: not entered; 100: entered but not read), which
// root walks straight through, or the platform refusing it as it refuses the user, which shows
// the same to root.
enum class Lock
{
    Mode000,
    Mode100,
    Refused,
};

// Folders and files are given relative to root. The taken list must be in sorted order and hold
// the names as they are after the walk, so Global Rename lists the new ones.
struct RefusedCase
{
    const char* name;
    Walk walk;
    QStringList locked;
    bool undecodable; // a name in aaa/ that is no valid UTF-8 as well
    QStringList taken;
};

// GoogleTest finds this overload by the argument's namespace and prints the case name in place of
// the raw bytes of the struct.
void PrintTo(const RefusedCase& c, std::ostream* os)
{
    *os << c.name;
}

void PrintTo(Lock lock, std::ostream* os)
{
    *os << (lock == Lock::Mode000 ? "mode 000" : lock == Lock::Mode100 ? "mode 100" : "refused");
}

class RefusedFolders : public ImportTest,
                       public ::testing::WithParamInterface<std::tuple<RefusedCase, Lock>>
{
protected:
    // The files are written before any folder is shut, because a folder of mode 000 or 100 would
    // not let its own files be made. Each name has an underscore for Global Rename to remove,
    // which later tells the files it took from the rest.
    void SetUp() override
    {
        ImportTest::SetUp();
        const auto& [c, lock] = GetParam();
        for (const char* f :
             {"Band - Top_.mp3", "aaa/Band - Before_.mp3", "locked/Band - Hidden_.mp3",
              "zzz/Band - After_.mp3", "zzz/inner/Band - Deep_.mp3"})
            write(S(f), PlainMp3());
        if (c.undecodable)
            writeRaw("aaa/Bad \xff.mp3");
        QStringList shut;
        for (const QString& f : c.locked)
            shut << path(f);
        if (lock == Lock::Refused) {
            setRefusedFolders(shut);
            return;
        }
#ifdef Q_OS_UNIX
        // As root the mode bits would stop nothing and the hidden file would be taken, so only the
        // Refused variants run there.
        if (geteuid() == 0)
            GTEST_SKIP() << "root enters and reads a folder of any mode";
        for (const QString& f : shut) {
            // Mode 0100 leaves the owner just the execute bit: entering the folder works, but
            // listing it fails.
            ASSERT_EQ(::chmod(QFile::encodeName(f).constData(), lock == Lock::Mode000 ? 0 : 0100),
                      0);
            // Noted only once chmod has worked, so reopen changes no folder that was never shut.
            m_chmodded << f;
        }
#else
        GTEST_SKIP() << "no folder modes here";
#endif
    }
    // GoogleTest calls this after a skip or a fatal failure in SetUp as well. The modes are
    // restored before the base class tears down, since a folder that cannot be listed cannot be
    // emptied either.
    void TearDown() override
    {
        setRefusedFolders({});
        reopen();
        ImportTest::TearDown();
    }

    // Global Rename calls this in mid-test and TearDown calls it again; clearing the list makes
    // the second call do nothing.
    void reopen()
    {
#ifdef Q_OS_UNIX
        for (const QString& f : m_chmodded)
            ::chmod(QFile::encodeName(f).constData(), 0700);
#endif
        m_chmodded.clear();
    }

    // Builds the path as bytes, because a QString could not carry a lone 0xff through to the file
    // name. The file is left empty.
    void writeRaw(const QByteArray& relative)
    {
        const QByteArray name = QFile::encodeName(root) + '/' + relative;
        FILE* raw = std::fopen(name.constData(), "wb");
        ASSERT_NE(raw, nullptr);
        std::fclose(raw);
    }

    // Expects a path below root and cuts root and the separator after it: with root "/t",
    // "/t/aaa/x.mp3" gives "aaa/x.mp3".
    QString relative(const QString& p) const
    {
        return p.mid(root.size() + 1);
    }

    // Runs the walk over the whole tree; what it took, as paths below the root.
    QStringList walkTree(Walk what)
    {
        ui.options = TRenameOptions{};
        ui.options->TagMode = 255;
        ui.options->RemoveCharacters = true;
        ui.options->CharactersToRemove = S("_");
        QStringList taken;
        if (what == Walk::Import) {
            importTree(S("CD"));
            for (const auto& [key, rec] : records())
                taken << relative(rec.at("Path"));
        } else {
            // A fatal ASSERT only compiles in a function returning void, so a failure here is
            // recorded and the walk still goes on.
            EXPECT_TRUE(QDir::setCurrent(root));
            FolderPanel panel(catalogue, root, S("*.mp3"));
            if (what == Walk::Cache) {
                RunRenameSteps steps(catalogue, state, ui, panel);
                // The flag sits in the state shared with the fixture, so it is set for this one
                // run only.
                state.ImportIntoCache = true;
                Importer(state, catalogue, panel, separator, &steps).ImportFolderTree();
                state.ImportIntoCache = false;
                for (const CacheEntry& e : ui.cached)
                    taken << relative(e.path);
            } else {
                GlobalRename(catalogue, state, panel, separator, ui);
                // Opens the folders first so that the listing looks into them too; a file renamed
                // in there would then show up as taken.
                reopen();
                QDirIterator it(root, {S("*.mp3")}, QDir::Files, QDirIterator::Subdirectories);
                while (it.hasNext()) {
                    const QString name = relative(it.next());
                    // "Band - Top_.mp3" becomes "Band - Top .mp3" and is listed, while a file the
                    // walk passed over keeps its underscore and is left out.
                    if (!name.contains(u'_'))
                        taken << name; // renamed
                }
            }
        }
        // Neither the walk nor the listing promises an order, so both sides are compared sorted.
        taken.sort();
        return taken;
    }

    FakeRenameUi ui;
    QStringList m_chmodded;
};

TEST_P(RefusedFolders, ArePassedOverAndToldOnceAtTheEnd)
{
    const auto& [c, lock] = GetParam();
    EXPECT_EQ(walkTree(c.walk), c.taken);
    // The walk changes the current folder as it goes and must be back at the start, even after a
    // folder it could not enter.
    EXPECT_EQ(QDir::currentPath(), root);

    QString names;
    if (c.undecodable)
        names = S("1 name that is not valid UTF-8 was passed over, in %1\n")
                    .arg(WithClosingSeparator(path(S("aaa"))));
    // Which one the walk meets first is the file system's order.
    QStringList told;
    // Builds one full message for each folder that could be met first. For "locked" and
    // "zzz/inner" both texts say 2 folders and differ only in the one they name. The line about
    // undecodable names, if there is one, comes before it in the same message.
    for (const QString& first : c.locked) {
        const QString folder = WithClosingSeparator(path(first));
        told << names + (c.locked.size() == 1
                             ? S("1 folder that cannot be opened (access denied) was passed "
                                 "over: %1")
                                   .arg(folder)
                             : S("%1 folders that cannot be opened (access denied) were passed "
                                 "over, the first is %2")
                                   .arg(c.locked.size())
                                   .arg(folder));
    }
    const QStringList messages = prompts.texts(S("message"));
    // Fatal, because front() below needs a message to be there. One message is expected even when
    // both names and folders were passed over.
    ASSERT_EQ(messages.size(), 1) << messages.join(u'\n').toStdString();
    EXPECT_TRUE(told.contains(messages.front())) << messages.front().toStdString();
}

// In the order sort() gives: capital letters come before small ones, so "Band" stands ahead of
// "aaa".
const QStringList AllButLocked{S("Band - Top_.mp3"), S("aaa/Band - Before_.mp3"),
                               S("zzz/Band - After_.mp3"), S("zzz/inner/Band - Deep_.mp3")};

// Five cases by three locks give 15 tests.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedFolders,
    ::testing::Combine(
        ::testing::Values(
            RefusedCase{"Import", Walk::Import, {S("locked")}, false, AllButLocked},
            RefusedCase{
                "ImportWithAnUndecodableName", Walk::Import, {S("locked")}, true, AllButLocked},
            RefusedCase{
                "ImportTwoFolders",
                Walk::Import,
                {S("locked"), S("zzz/inner")},
                false,
                {S("Band - Top_.mp3"), S("aaa/Band - Before_.mp3"), S("zzz/Band - After_.mp3")}},
            RefusedCase{"Cache", Walk::Cache, {S("locked")}, false, AllButLocked},
            RefusedCase{"GlobalRename",
                        Walk::GlobalRename,
                        {S("locked")},
                        false,
                        {S("Band - Top .mp3"), S("aaa/Band - Before .mp3"),
                         S("zzz/Band - After .mp3"), S("zzz/inner/Band - Deep .mp3")}}),
        ::testing::Values(Lock::Mode000, Lock::Mode100, Lock::Refused)),
    [](const auto& info) {
        // The lock is part of the name because test names must be unique within the suite, as in
        // "ImportTwoFolders_Mode100".
        const Lock lock = std::get<1>(info.param);
        return std::string(std::get<0>(info.param).name) + (lock == Lock::Mode000   ? "_Mode000"
                                                            : lock == Lock::Mode100 ? "_Mode100"
                                                                                    : "_Refused");
    });

// Only what lies below the start is passed over: a start folder that cannot be entered, or a
// folder that is gone, still ends the run with its error, as before.
TEST_F(ImportTest, AStartFolderThatCannotBeEnteredStillEndsTheRun)
{
    write(S("Band - Top.mp3"), PlainMp3());
    // This way of refusing works for root too, so the test needs no skip. It uses the plain
    // fixture, whose tests must lift the refusal themselves.
    setRefusedFolders({root});
    try {
        importTree(S("CD"));
        ADD_FAILURE() << "the run went on";
    } catch (const IoError& e) {
        EXPECT_EQ(e.message(), S("The folder \"%1\" cannot be opened (access denied).")
                                   .arg(QDir::toNativeSeparators(root)));
    }
    setRefusedFolders({});
    // The error reaches the caller as an exception alone: nothing was stored, and no message about
    // passed-over folders was shown.
    EXPECT_TRUE(records().empty());
    EXPECT_TRUE(prompts.texts(S("message")).isEmpty());

    // A missing folder and a plain file are not refusals: both must throw instead of being passed
    // over, and leave the current folder as it was.
    for (const QString& gone : {S("gone"), S("Band - Top.mp3")}) {
        EXPECT_THROW(enterFolderUnlessRefused(path(gone)), IoError) << gone.toStdString();
        EXPECT_EQ(QDir::currentPath(), root);
    }
}

} // namespace
} // namespace vantuna::test
