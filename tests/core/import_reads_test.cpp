// What the import reads of each file: the file at the record's Path and nothing else, which
// entries of a folder the walk takes, and the names it cannot take.

#include "import_fixture.h"

#include "importrename/folderwalk.h"
#include "platform/errors.h"
#include "platform/filelisting.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cstdio>
#include <gtest/gtest.h>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#endif

using namespace vantuna;
using namespace vantuna::test;

namespace {

QString S(const char* text)
{
    return QString::fromUtf8(text);
}

const SeparatorAnswer RenameRetry{4, QStringLiteral("[None]"), 0};

// A file under root whose name is the given bytes, which need not be valid UTF-8.
void writeRaw(const QString& root, const QByteArray& relative)
{
    const QByteArray name = QFile::encodeName(root) + '/' + relative;
    FILE* raw = std::fopen(name.constData(), "wb");
    ASSERT_NE(raw, nullptr) << name.constData();
    std::fwrite("x", 1, 1, raw);
    std::fclose(raw);
}

bool makeRawFolder(const QString& root, const QByteArray& relative)
{
#ifdef Q_OS_UNIX
    return ::mkdir((QFile::encodeName(root) + '/' + relative).constData(), 0700) == 0;
#else
    Q_UNUSED(root);
    Q_UNUSED(relative);
    return false;
#endif
}

struct MovedCase
{
    const char* name;
    bool tagNames;
    const char* key; // the record's Title|Artist|Where: the typed text is parsed as it stands
};

class RenameIntoAnotherFolder : public ImportTest, public ::testing::WithParamInterface<MovedCase>
{
};

// "../Zed - Q.mp3" moves the file up; a file of that bare name stays in the old folder, and
// must not lend the record its tag or size.
TEST_P(RenameIntoAnotherFolder, RecordDescribesTheMovedFile)
{
    const MovedCase& c = GetParam();
    write(S("sub/unmatched.mp3"),
          TaggedMp3(S("Moved Title"), S("Moved Artist"), S("Moved"), S("1999"), {}, 1));
    write(S("sub/Zed - Q.mp3"), TaggedMp3(S("Stay Title"), S("Stay Artist"), S("Stay"), S("2001"),
                                          {}, 2, "lame_vbr_xing.mp3"));
    const qint64 movedSize = QFileInfo(path(S("sub/unmatched.mp3"))).size();
    state.ImportTagNames = c.tagNames;
    separator.answers = {RenameRetry};
    prompts.inputs = {S("../Zed - Q.mp3")};
    importSelection(S("CD"), {S("unmatched.mp3")}, S("sub"));

    ASSERT_TRUE(QFileInfo::exists(path(S("Zed - Q.mp3"))));
    const auto r = records();
    ASSERT_EQ(r.size(), 1u) << keys().join(u',').toStdString();
    const Record& rec = r.begin()->second;
    EXPECT_EQ(r.begin()->first, S(c.key));
    EXPECT_EQ(rec.at("Path"), path(S("Zed - Q.mp3")));
    EXPECT_EQ(rec.at("Album"), S("Moved"));
    EXPECT_EQ(rec.at("Year"), S("1999"));
    EXPECT_EQ(rec.at("Size"), QString::number(movedSize));
    EXPECT_EQ(rec.at("Bitrate"), S("128"));
}

INSTANTIATE_TEST_SUITE_P(Cases, RenameIntoAnotherFolder,
                         ::testing::Values(MovedCase{"NamesFromTheFile", false, "Q|../Zed|CD"},
                                           MovedCase{"NamesFromTheTag", true,
                                                     "Moved Title|Moved Artist|CD"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct LinkCase
{
    const char* name;
    bool toPipe; // else a link that leads nowhere
    QStringList walked;
    QStringList selected;
};

class WalkedLinks : public ImportTest, public ::testing::WithParamInterface<LinkCase>
{
};

// The walk takes what the selection takes: a link to a pipe is passed over and the run goes
// on. A link that leads nowhere is a file that cannot be found: the walk stores it without
// header or tag (the file list shows no such link to select).
TEST_P(WalkedLinks, AreTakenAsTheSelectionTakesThem)
{
#ifndef Q_OS_UNIX
    GTEST_SKIP() << "no named pipes here";
#else
    const LinkCase& c = GetParam();
    write(S("Band - Real.mp3"), PlainMp3());
    if (c.toPipe)
        ASSERT_EQ(::mkfifo(QFile::encodeName(path(S("fifo"))).constData(), 0600), 0);
    ASSERT_TRUE(
        QFile::link(path(c.toPipe ? S("fifo") : S("nowhere.mp3")), path(S("Band - Link.mp3"))));

    importTree(S("Tree"));
    EXPECT_EQ(keys(), c.walked);
    EXPECT_TRUE(prompts.texts(S("message")).isEmpty());
    const auto r = records();
    if (const auto link = r.find(S("Link|Band|Tree")); link != r.end()) {
        EXPECT_EQ(link->second.at("Path"), path(S("Band - Link.mp3")));
        EXPECT_EQ(link->second.at("Size").toDouble(), 0);
        for (const char* empty : {"Time", "Bitrate", "Freq", "Album", "Genre"})
            EXPECT_TRUE(link->second.at(empty).isEmpty()) << empty;
    }
    EXPECT_EQ(r.at(S("Real|Band|Tree")).at("Bitrate"), S("128"));

    importSelection(S("Sel"), {S("Band - Link.mp3"), S("Band - Real.mp3")});
    QStringList both = c.walked + c.selected;
    both.sort();
    EXPECT_EQ(keys(), both);
#endif
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WalkedLinks,
    ::testing::Values(LinkCase{"ToAPipe", true, {S("Real|Band|Tree")}, {S("Real|Band|Sel")}},
                      LinkCase{"ToNothing",
                               false,
                               {S("Link|Band|Tree"), S("Real|Band|Tree")},
                               {S("Real|Band|Sel")}}),
    [](const auto& info) { return std::string(info.param.name); });

struct UndecodableCase
{
    const char* name;
    std::vector<QByteArray> files;   // relative, as bytes
    std::vector<QByteArray> folders; // made first
    const char* message;             // empty: none; %1 stands for the folder of the first
};

class UndecodableNames : public ImportTest, public ::testing::WithParamInterface<UndecodableCase>
{
};

TEST_P(UndecodableNames, TheWalkSaysOnceHowManyItPassedOverAndWhere)
{
#ifndef Q_OS_UNIX
    GTEST_SKIP() << "names here are always valid";
#else
    const UndecodableCase& c = GetParam();
    write(S("Band - Good.mp3"), PlainMp3());
    write(S("a/Band - Deep.mp3"), PlainMp3());
    for (const QByteArray& f : c.folders)
        ASSERT_TRUE(makeRawFolder(root, f));
    for (const QByteArray& f : c.files)
        writeRaw(root, f);

    importTree(S("CD"));
    EXPECT_EQ(keys(), (QStringList{S("Deep|Band|CD"), S("Good|Band|CD")}));
    const QStringList messages = prompts.texts(S("message"));
    if (*c.message == 0) {
        EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
    } else {
        EXPECT_EQ(messages, QStringList{S(c.message).arg(WithClosingSeparator(path(S("a"))))});
    }
#endif
}

// The word comes when the run is over: no busy window stands over it, and the grid behind it
// shows the records the run stored.
TEST_F(ImportTest, ThePassedOverNamesAreToldOnceTheRunHasClosed)
{
#ifndef Q_OS_UNIX
    GTEST_SKIP() << "names here are always valid";
#else
    write(S("Band - Good.mp3"), PlainMp3());
    writeRaw(root, "Bad \xff - Name.mp3");
    int openAtMessage = -1;
    bool suspendedAtMessage = true;
    prompts.onShown = [&](const ScriptedPrompter::Shown& what) {
        if (what.kind == S("message")) {
            openAtMessage = busy.open();
            suspendedAtMessage = catalogue.tMp3->controlsDisabled();
        }
    };
    importTree(S("CD"));
    ASSERT_EQ(prompts.texts(S("message")).size(), 1);
    EXPECT_EQ(openAtMessage, 0);
    EXPECT_FALSE(suspendedAtMessage);
#endif
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UndecodableNames,
    ::testing::Values(
        UndecodableCase{"None", {}, {}, ""},
        UndecodableCase{"OtherExtensionsDoNotCount", {"a/Bad \xff - Name.txt"}, {}, ""},
        UndecodableCase{"OneFile",
                        {"a/Bad \xff - Name.mp3"},
                        {},
                        "1 name that is not valid UTF-8 was passed over, in %1"},
        UndecodableCase{
            "FilesAndAFolder",
            {"a/Bad \xfe - One.MP3", "a/\xe9t\xe9/Band - Lost.mp3", "a/Bad \xff - Two.mp3"},
            {"a/\xe9t\xe9"},
            "3 names that are not valid UTF-8 were passed over, the first in %1"}),
    [](const auto& info) { return std::string(info.param.name); });

// Global Rename walks the same way and says the same; a link that leads nowhere has no tag to
// build a name from, so its rename steps never see it.
TEST_F(ImportTest, GlobalRenameSaysWhatItsWalkPassedOver)
{
#ifndef Q_OS_UNIX
    GTEST_SKIP() << "names here are always valid";
#else
    writeRaw(root, "Bad \xff.mp3");
    write(S("Band - Real.mp3"), PlainMp3());
    ASSERT_TRUE(QFile::link(path(S("nowhere.mp3")), path(S("Band - Gone.mp3"))));
    ASSERT_TRUE(QDir::setCurrent(root));
    FolderPanel panel(catalogue, root, S("*.mp3"));
    struct Steps final : RenameSteps
    {
        MainState& s;
        QStringList visited;
        explicit Steps(MainState& state) : s(state) {}
        void ShowRenameOptions() override
        {
            s.RenameConfirmed = true;
            s.RenameOptions.FindReplace = true;
        }
        void ExtendedRename() override {}
        void ExtendedRenameFile(const QString& name) override { visited << name; }
        void OpenCacheWindow() override {}
    } steps(state);
    Importer importer(state, catalogue, panel, separator, &steps);
    state.GlobalRenameActive = true;
    importer.ImportFolderTree();
    EXPECT_EQ(steps.visited, QStringList{S("Band - Real.mp3")});
    EXPECT_EQ(prompts.texts(S("message")),
              QStringList{S("1 name that is not valid UTF-8 was passed over, in %1")
                              .arg(WithClosingSeparator(root))});
#endif
}

// The template list is read again only when its file changed, yet an edit made while a run
// waits in a prompt (Setup saving anew) is seen by the very next file.
TEST_F(ImportTest, TemplateEditDuringARunIsSeenByTheNextFile)
{
    write(S("1 One_Two.mp3"), PlainMp3());
    write(S("2 Three_Four.mp3"), PlainMp3());
    struct SavingSeparator final : SeparatorPrompt
    {
        QString templatePath;
        int asked = 0;
        SeparatorAnswer ask(const QString&, const QString&, std::uint8_t) override
        {
            ++asked;
            QSaveFile f(templatePath);
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("artist_title\r\n");
            EXPECT_TRUE(f.commit());
            return SeparatorAnswer{2, S("[None]"), 0};
        }
    } saving;
    saving.templatePath = folder.path() + S("template");
    ASSERT_TRUE(QDir::setCurrent(root));
    prompts.inputs.push_front(S("CD"));
    FolderPanel panel(catalogue, root, S("*.mp3"));
    panel.select({S("1 One_Two.mp3"), S("2 Three_Four.mp3")});
    Importer importer(state, catalogue, panel, saving);
    importer.ImportSelectedFiles();
    EXPECT_EQ(saving.asked, 1);
    EXPECT_EQ(keys(), QStringList{S("Four|2 Three|CD")});
}

TEST(TemplateListFile, ReadsTheFileAgainOnlyWhenItChanged)
{
    QTemporaryDir dir;
    const QString p = dir.path() + S("/template");
    const auto put = [&p](const char* text) {
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    };
    put("artist - title\r\n");
    TemplateListFile list;
    EXPECT_EQ(list.load(dir.path()), QStringList{S("artist - title")});
    const QDateTime time = QFileInfo(p).lastModified();

#ifdef Q_OS_UNIX
    // Same size, same time, same file: taken as unchanged, so not read.
    struct stat before;
    ASSERT_EQ(::stat(QFile::encodeName(p).constData(), &before), 0);
    put("title - artist\r\n");
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(p).constData(), times, 0), 0);
    EXPECT_EQ(list.load(dir.path()), QStringList{S("artist - title")});
#endif

    // Another length, or another time, is a change.
    put("artist -- title\r\n");
    EXPECT_EQ(list.load(dir.path()), QStringList{S("artist -- title")});
    put("artist __ title\r\n");
    {
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(time.addSecs(5), QFileDevice::FileModificationTime));
    }
    EXPECT_EQ(list.load(dir.path()), QStringList{S("artist __ title")});

    // A file gone is the loader's error, every time.
    ASSERT_TRUE(QFile::remove(p));
    EXPECT_THROW(list.load(dir.path()), IoError);
    EXPECT_THROW(list.load(dir.path()), IoError);
}

} // namespace

namespace {

// The file list cannot show such a name, so the selection import cannot take it: the run says
// so at its end, as the walk does.
TEST_F(ImportTest, SelectionImportSaysWhatTheFileListPassedOver)
{
#ifndef Q_OS_UNIX
    GTEST_SKIP() << "names here are always valid";
#else
    write(S("sub/Band - Good.mp3"), PlainMp3());
    writeRaw(root, "sub/Bad \xff - One.mp3");
    writeRaw(root, "sub/Bad \xff - Two.MP3");
    writeRaw(root, "sub/Bad \xff - notes.txt");
    importSelection(S("CD"), {S("Band - Good.mp3")}, S("sub"));
    EXPECT_EQ(keys(), QStringList{S("Good|Band|CD")});
    EXPECT_EQ(prompts.texts(S("message")),
              QStringList{S("2 names that are not valid UTF-8 were passed over, the first in %1")
                              .arg(WithClosingSeparator(path(S("sub"))))});
#endif
}

} // namespace
