/*
 * Checks the playlist writer byte by byte, and the play command by the file it passes to the
 * shell. PlaylistTest puts a recording opener in place of the current one, so PlayFiles starts no
 * player and the opened list holds what one would have been given. WritePlaylist works on the
 * scratch folder, while PlayFiles puts its own list in the program folder. The last test gives
 * both formats to a real mpg123 and reads its log.
 */
#include "outputs/playlists.h"
#include "platform/shell.h"

#include "outputs_fixture.h"

#include <QDir>

namespace vantuna::test {
namespace {

class PlaylistTest : public OutputsTest
{
protected:
    void SetUp() override
    {
        OutputsTest::SetUp();
        // setShellOpener hands back the opener it replaces, which TearDown needs to put back. The
        // lambda captures this, so it must not stay installed once the fixture is gone.
        m_previousOpener = setShellOpener([this](const QString& file, const QStringList&,
                                                 const QString&, int) { opened << file; });
    }
    void TearDown() override
    {
        setShellOpener(m_previousOpener);
        OutputsTest::TearDown();
    }
    // Copies of a real MP3 file under names that a player must find as they are.
    QStringList makeSongs(const QStringList& names)
    {
        QStringList paths;
        for (const QString& name : names) {
            const QString path = QDir(music.path()).filePath(name);
            EXPECT_TRUE(
                QFile::copy(QStringLiteral(VANTUNA_TEST_DATA "/lame_cbr128_plain.mp3"), path));
            paths << QDir::toNativeSeparators(path);
        }
        return paths;
    }

    QTemporaryDir music;
    QStringList opened;

private:
    ShellOpener m_previousOpener;
};

TEST_F(PlaylistTest, PlsAndM3uHoldTheSelectedFilesInOrder)
{
    const QStringList one = {QStringLiteral("/m/Song 2.mp3")};
    const QStringList three = {QStringLiteral("/m/b.mp3"), QStringLiteral("/m/é e.mp3"),
                               QStringLiteral("/m/a.mp3")};
    // The bytes of a case are the entire expected file. CR LF ends the last line too, and é is
    // written as the two UTF-8 bytes C3 A9. The count in a Pls file follows its entries and is 0
    // for an empty list.
    const struct
    {
        PlaylistType type;
        QStringList paths;
        QByteArray bytes;
    } cases[] = {
        {PlaylistType::M3u, one, "/m/Song 2.mp3\r\n"},
        {PlaylistType::M3u, three, "/m/b.mp3\r\n/m/\xc3\xa9 e.mp3\r\n/m/a.mp3\r\n"},
        {PlaylistType::Pls, one, "[playlist]\r\nFile1=/m/Song 2.mp3\r\nNumberOfEntries=1\r\n"},
        {PlaylistType::Pls, three,
         "[playlist]\r\nFile1=/m/b.mp3\r\nFile2=/m/\xc3\xa9 e.mp3\r\nFile3=/m/a.mp3\r\n"
         "NumberOfEntries=3\r\n"},
        {PlaylistType::Pls, {}, "[playlist]\r\nNumberOfEntries=0\r\n"},
    };
    const QString path = scratchFile(QStringLiteral("list"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes.toStdString());
        writeAll(path, QByteArray(5000, 'x')); // a longer file before: it is emptied
        WritePlaylist(path, c.type, c.paths);
        EXPECT_EQ(readAll(path), c.bytes);
    }
}

TEST_F(PlaylistTest, DefaultExtensionFollowsTheFileType)
{
    EXPECT_EQ(PlaylistExtension(int(PlaylistType::Pls)), QStringLiteral("pls"));
    EXPECT_EQ(PlaylistExtension(int(PlaylistType::M3u)), QStringLiteral("m3u"));
    EXPECT_EQ(PlaylistExtension(5), QStringLiteral("m3u"));
}

TEST_F(PlaylistTest, PlayOpensOneFileDirectlyAndSeveralThroughTheTemporaryList)
{
    const QString temporary = TemporaryPlaylistPath();
    // The name is joined without a separator, so folder.path() has to end with one.
    EXPECT_EQ(temporary, folder.path() + QStringLiteral("$$$PL.m3u"));
    PlayFiles({QStringLiteral("/m/one.mp3")});
    EXPECT_EQ(opened, QStringList{QStringLiteral("/m/one.mp3")});
    EXPECT_FALSE(QFileInfo::exists(temporary));

    // With two files the opener no longer gets the songs, only the path of the list that names
    // them in the order given.
    PlayFiles({QStringLiteral("/m/a.mp3"), QStringLiteral("/m/b.mp3")});
    EXPECT_EQ(opened.last(), temporary);
    EXPECT_EQ(readAll(temporary), "/m/a.mp3\r\n/m/b.mp3\r\n");
    // Nothing selected: an empty list is written and opened.
    PlayFiles({});
    // One opening for each PlayFiles call so far: the single file, the list of two, the empty
    // list.
    EXPECT_EQ(opened.size(), 3);
    EXPECT_EQ(readAll(temporary), QByteArray());
}

TEST_F(PlaylistTest, UnwritableFileRaises)
{
    // The scratch folder has no subfolder of that name, and the writer raises IoError instead of
    // creating it.
    EXPECT_THROW(WritePlaylist(scratchFile(QStringLiteral("no/folder.pls")), PlaylistType::Pls, {}),
                 IoError);
}

// mpg123 reads both forms and opens every file they name, decoding without sound.
TEST_F(PlaylistTest, Mpg123FindsEveryListedFile)
{
    const QString mpg123 = tool("mpg123");
    if (mpg123.isEmpty())
        GTEST_SKIP() << "mpg123 is not installed";
    const QStringList names = {QStringLiteral("plain.mp3"), QStringLiteral("with blanks  in.mp3"),
                               QStringLiteral("Motörhead – Ace ♠.mp3"),
                               QStringLiteral("坂本 龍一.mp3")};
    const QStringList paths = makeSongs(names);
    for (PlaylistType type : {PlaylistType::M3u, PlaylistType::Pls}) {
        SCOPED_TRACE(int(type));
        const QString list = scratchFile(QStringLiteral("list.") + PlaylistExtension(int(type)));
        WritePlaylist(list, type, paths);
        QProcess p;
        p.start(mpg123, {QStringLiteral("-t"), QStringLiteral("-@"), list});
        ASSERT_TRUE(p.waitForFinished(60000));
        const QString log = QString::fromUtf8(p.readAllStandardError());
        EXPECT_EQ(p.exitCode(), 0) << log.toStdString();
        // Exit code 0 alone would not tell which files were reached, so each name must have its
        // own line saying that its decoding finished.
        for (const QString& name : names)
            EXPECT_TRUE(
                log.contains(QStringLiteral("Decoding of ") + name + QStringLiteral(" finished")))
                << name.toStdString() << "\n"
                << log.toStdString();
        EXPECT_FALSE(log.contains(QStringLiteral("error"))) << log.toStdString();
    }
}

} // namespace
} // namespace vantuna::test
