// The Mp3 Info dialog's tag buttons, on one file and over a selection.

#include "info_fixture.h"

namespace vantuna {
namespace {

using namespace test;

// --- The tag buttons on one file -----------------------------------------------------------

TEST_F(InfoDialogTest, SaveWritesTheEditsAndShowsWhatTheFileHolds)
{
    copy("lame_cbr128_plain.mp3", "a.mp3");
    const QByteArray audio = AudioHash(path("a.mp3"));
    const qint64 size = QFile(path("a.mp3")).size();
    list({0});
    TInfo info(&w(), w().infoSources());
    open(info);
    // The song carries no tag yet, so there is nothing to clear.
    EXPECT_FALSE(info.clearButton->isEnabled());

    info.artistEdit->insert(QString::fromUtf8("  Beyonc\u00e9 \u03a9  ")); // as typed
    info.titleEdit->setText(QString(45, u't')); // as Get Name may leave it
    QTest::keyClicks(info.albumEdit, QStringLiteral("Album"));
    QTest::keyClicks(info.yearEdit, QStringLiteral("2001"));
    QTest::keyClicks(info.commentEdit, QStringLiteral("Note"));
    // The name stands twice in the list, so only the index can tell that 84 is written and not the
    // number of the first entry.
    info.genreBox->setCurrentIndex(84); // the second "Fusion"
    QTest::mouseClick(info.saveButton, Qt::LeftButton);

    // The 45 letters are cut to 30 and the spaces before the artist are gone. The accented e
    // becomes the single byte E9, and the Greek letter, which ISO 8859-1 lacks, becomes a question
    // mark.
    EXPECT_EQ(TagOf(path("a.mp3")),
              RawTag(QByteArray(30, 't'), "Beyonc\xe9 ?", "Album", "2001", "Note", 84));
    // A first tag adds exactly 128 bytes behind the audio. The second save below finds a tag there
    // and replaces it, so the size stays at size + 128.
    EXPECT_EQ(QFile(path("a.mp3")).size(), size + 128);
    EXPECT_EQ(AudioHash(path("a.mp3")), audio);
    EXPECT_EQ(prompts.texts("message"), QStringList{"Tag saved successfully"});
    // After a save the artist field holds the stored width, here 9 characters and 21 spaces. A tag
    // read when a file is shown comes without the padding, as the tests below expect.
    EXPECT_EQ(info.artistEdit->text(), QString::fromUtf8("Beyonc\u00e9 ?").leftJustified(30));
    EXPECT_EQ(info.titleEdit->text(), QString(30, u't'));
    EXPECT_EQ(info.yearEdit->text(), QStringLiteral("2001"));
    EXPECT_EQ(info.genreBox->currentIndex(), 84);
    EXPECT_FALSE(info.clearButton->isEnabled()); // not read again until shown again

    // A typed genre that names no entry writes none, and the box then shows none.
    info.genreBox->setEditText(QStringLiteral("Polka-Rock"));
    QTest::mouseClick(info.saveButton, Qt::LeftButton);
    // The genre is the last byte of the tag, and FF is the 255 that RawTag uses for none.
    EXPECT_EQ(TagOf(path("a.mp3")).right(1), QByteArray(1, char(0xFF)));
    EXPECT_EQ(info.genreBox->currentIndex(), -1);
    EXPECT_TRUE(info.genreBox->currentText().isEmpty());
    EXPECT_EQ(QFile(path("a.mp3")).size(), size + 128);
}

// The start of a genre typed stays as typed: it names no entry, so none is written.
TEST_F(InfoDialogTest, ATypedGenreIsNotCompleted)
{
    copy("lame_cbr128_plain.mp3", "a.mp3");
    list({0});
    TInfo info(&w(), w().infoSources());
    open(info);
    QLineEdit* edit = info.genreBox->lineEdit();
    QTest::mouseClick(edit, Qt::LeftButton);
    // Typed key by key, because a combo box's completer acts on typing and not on text set by the
    // program. Completion could turn "Ro" into an entry such as "Rock", and the save would then
    // write that genre.
    QTest::keyClicks(edit, QStringLiteral("Ro"));
    EXPECT_EQ(edit->text(), QStringLiteral("Ro"));
    QTest::mouseClick(info.saveButton, Qt::LeftButton);
    EXPECT_EQ(TagOf(path("a.mp3")).right(1), QByteArray(1, char(0xFF)));
}

// The main window's CurrentFile names a real file here while the dialog shows none. Save has to go
// by what the dialog shows; if it went by CurrentFile, the typed artist would end up in other.mp3.
TEST_F(InfoDialogTest, WithNothingShownSaveWritesNoFile)
{
    copy("lame_cbr128_plain.mp3", "a.mp3");
    copy("lame_cbr128_plain.mp3", "other.mp3");
    const QByteArray other = ReadAll(path("other.mp3"));
    list({0});
    // Removed only after list, so the row is still there and is the current item, but its file is
    // not.
    ASSERT_TRUE(QFile::remove(path("a.mp3")));          // gone before the dialog opens
    w().CurrentFile.Name = QStringLiteral("other.mp3"); // left from earlier work
    w().CurrentFile.Size = other.size();
    TInfo info(&w(), w().infoSources());
    open(info);
    EXPECT_TRUE(info.fileNamePanel->text().isEmpty());
    EXPECT_TRUE(edits(info).join(QString()).isEmpty());
    info.artistEdit->setText(QStringLiteral("Artist"));
    QTest::mouseClick(info.saveButton, Qt::LeftButton);
    EXPECT_EQ(ReadAll(path("other.mp3")), other);
    // The click does nothing at all: neither the success nor the failure message comes up.
    EXPECT_TRUE(prompts.shown.empty());
}

TEST_F(InfoDialogTest, SaveThatFailsSaysCouldNotSaveTag)
{
    copy("lame_cbr128_plain.mp3", "a.mp3");
    const QByteArray before = ReadAll(path("a.mp3"));
    list({0});
    TInfo info(&w(), w().infoSources());
    open(info);
    info.artistEdit->setText(QStringLiteral("Artist"));
    {
        // A limit of the file's present size leaves no room for the 128 bytes a first tag adds, so
        // the write fails although the file itself can be opened. The block keeps the limit to the
        // click alone, and the checks below run without it.
        test::FileSizeLimit limit(before.size());
        if (!limit.active())
            GTEST_SKIP() << "no file size limit here";
        QTest::mouseClick(info.saveButton, Qt::LeftButton);
    }
    EXPECT_EQ(prompts.texts("message"), QStringList{"Could not save Tag"});
    // A failed save must leave no part of a tag behind; the file is compared whole, not just its
    // end.
    EXPECT_EQ(ReadAll(path("a.mp3")), before);
}

TEST_F(InfoDialogTest, ClearWritesABlankTagAndShowsTheFileAgain)
{
    copy("lame_cbr128_plain.mp3", "a.mp3", RawTag("Title", "Artist", "Album", "1999", "C", 17));
    const qint64 size = QFile(path("a.mp3")).size();
    list({0});
    TInfo info(&w(), w().infoSources());
    open(info);
    // The first click is answered No and must change neither the fields nor the file. The second
    // asks again, which is why the question stands twice in the list of messages below.
    prompts.answers = {mbNo};
    QTest::mouseClick(info.clearButton, Qt::LeftButton);
    EXPECT_EQ(info.artistEdit->text(), QStringLiteral("Artist"));
    EXPECT_EQ(TagOf(path("a.mp3")), RawTag("Title", "Artist", "Album", "1999", "C", 17));

    prompts.answers = {mbYes};
    QTest::mouseClick(info.clearButton, Qt::LeftButton);
    // Clearing overwrites the tag with one of spaces and genre 255 and does not cut it off, so the
    // file keeps its size.
    EXPECT_EQ(TagOf(path("a.mp3")), RawTag(""));
    EXPECT_EQ(QFile(path("a.mp3")).size(), size);
    EXPECT_EQ(prompts.texts("message"),
              QStringList({"Clear Tag?", "Clear Tag?", "Tag cleared successfully"}));
    EXPECT_EQ(edits(info), QStringList({"", "", "", "", "", ""}));
    EXPECT_TRUE(info.clearButton->isEnabled()); // a blank tag is still a tag
}

TEST_F(InfoDialogTest, GetNameFillsArtistAndTitleFromTheName)
{
    copy("lame_cbr128_plain.mp3", "One - Two.mp3");
    copy("lame_cbr128_plain.mp3", "Solo.mp3");
    const QByteArray before = ReadAll(path("One - Two.mp3"));
    list({0});
    TInfo info(&w(), w().infoSources());
    open(info);
    QTest::mouseClick(info.getNameButton, Qt::LeftButton);
    // The one template splits "One - Two" at the dash; the extension is no part of the title.
    EXPECT_EQ(info.artistEdit->text(), QStringLiteral("One"));
    EXPECT_EQ(info.titleEdit->text(), QStringLiteral("Two"));
    EXPECT_EQ(ReadAll(path("One - Two.mp3")), before); // Save writes, Get Name does not
    EXPECT_EQ(w().templateListBox->count(), 1);

    // No template fits: the artist keeps what it held.
    QTest::mouseClick(info.nextButton, Qt::LeftButton);
    // A text that comes from neither the file nor its name shows whether the artist is left alone
    // or emptied. The title takes the whole name, "Solo".
    info.artistEdit->setText(QStringLiteral("Kept"));
    QTest::mouseClick(info.getNameButton, Qt::LeftButton);
    EXPECT_EQ(info.artistEdit->text(), QStringLiteral("Kept"));
    EXPECT_EQ(info.titleEdit->text(), QStringLiteral("Solo"));

    // Without the template file the error box tells, and nothing changes.
    ASSERT_TRUE(QFile::remove(program.path() + QStringLiteral("template")));
    info.titleEdit->setText(QStringLiteral("unchanged"));
    QTest::mouseClick(info.getNameButton, Qt::LeftButton);
    // Two clicks have already worked with the template file, so the error also shows that a click
    // reads the file again and does not rely on what was loaded before.
    EXPECT_EQ(prompts.texts("error").size(), 1);
    EXPECT_EQ(info.titleEdit->text(), QStringLiteral("unchanged"));
}

TEST_F(InfoDialogTest, ImportFillsAlbumYearCommentAndGenreAndRestoresTheFolder)
{
    QTemporaryDir other;
    // The source lies in a folder of its own, so a current folder or CurrentFile that followed the
    // chosen file would show in the checks below.
    const QString source = joinPath(normalizeFolder(other.path()), QStringLiteral("source.mp3"));
    {
        QFile f(source);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(DataFile("lame_cbr128_plain.mp3") +
                RawTag("SrcTitle", "SrcArtist", "Src Album", "2001", "From source", 84));
    }
    copy("lame_cbr128_plain.mp3", "a.mp3", RawTag("Title", "Artist"));
    const QByteArray before = ReadAll(path("a.mp3"));
    list({0});
    TInfo info(&w(), w().infoSources());
    open(info);
    prompts.files = {source};
    QTest::mouseClick(info.importButton, Qt::LeftButton);
    // Title and artist name the song itself and stay as they were; the other four fields come from
    // the source, whose own title and artist must not appear.
    EXPECT_EQ(edits(info),
              QStringList({"Artist", "Title", "Src Album", "2001", "From source", "Fusion"}));
    EXPECT_EQ(info.genreBox->currentIndex(), 84);
    EXPECT_EQ(normalizeFolder(QDir::currentPath()), folder);
    // Import reads a second file in between, and the main window must still name the one on show
    // afterwards.
    EXPECT_EQ(w().CurrentFile.Name, QStringLiteral("a.mp3"));
    // On a single file Import fills only the fields; the tag on disk changes with the Save below.
    EXPECT_EQ(ReadAll(path("a.mp3")), before);
    EXPECT_TRUE(prompts.texts("message").isEmpty());

    QTest::mouseClick(info.saveButton, Qt::LeftButton);
    EXPECT_EQ(TagOf(path("a.mp3")),
              RawTag("Title", "Artist", "Src Album", "2001", "From source", 84));
}

// --- The tag buttons over a selection --------------------------------------------------------

TEST_F(InfoDialogTest, TagButtonsOverASelectionWorkOnEverySelectedFile)
{
    // One selected file has a tag and the other has none, which covers both rewriting and adding.
    // The third is listed but not selected and must keep every byte. The three buttons run one
    // after the other on the same files, so each step's expected tags build on the step before.
    copy("lame_cbr128_plain.mp3", "One - Two.mp3", RawTag("x", "y", "Alb", "1990", "C", 17));
    copy("lame_vbr_xing.mp3", "Solo.mp3");
    copy("lame_mpeg2_vbr_xing.mp3", "unselected.mp3", RawTag("Keep"));
    const QByteArray unselected = ReadAll(path("unselected.mp3"));
    QTemporaryDir other;
    const QString source = joinPath(normalizeFolder(other.path()), QStringLiteral("source.mp3"));
    {
        QFile f(source);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(DataFile("lame_cbr128_plain.mp3") + RawTag("S", "S", "Src", "2001", "Src", 84));
    }
    list({0, 1});
    TInfo info(&w(), w().infoSources());
    open(info);

    // Over a selection the button writes to the files at once, with no Save to follow, so it asks
    // first and needs an answer ready.
    prompts.answers = {mbYes};
    QTest::mouseClick(info.getNameButton, Qt::LeftButton);
    // Only title and artist change in a tag that is there already. A file without one gets a new
    // tag, and since "Solo" yields no artist, that field stays blank.
    EXPECT_EQ(TagOf(path("One - Two.mp3")), RawTag("Two", "One", "Alb", "1990", "C", 17));
    EXPECT_EQ(TagOf(path("Solo.mp3")), RawTag("Solo"));

    prompts.answers = {mbYes};
    prompts.files = {source};
    QTest::mouseClick(info.importButton, Qt::LeftButton);
    // The source's title and artist are both "S", so the names set in the step before would
    // visibly be lost if Import copied those too.
    EXPECT_EQ(TagOf(path("One - Two.mp3")), RawTag("Two", "One", "Src", "2001", "Src", 84));
    EXPECT_EQ(TagOf(path("Solo.mp3")), RawTag("Solo", "", "Src", "2001", "Src", 84));
    EXPECT_EQ(normalizeFolder(QDir::currentPath()), folder);

    prompts.answers = {mbYes};
    QTest::mouseClick(info.clearButton, Qt::LeftButton);
    EXPECT_EQ(TagOf(path("One - Two.mp3")), RawTag(""));
    EXPECT_EQ(TagOf(path("Solo.mp3")), RawTag(""));

    EXPECT_EQ(ReadAll(path("unselected.mp3")), unselected);
    // Each button asks once and reports once for the whole selection, not once for each file.
    EXPECT_EQ(prompts.texts("message"),
              QStringList({"Get Tag info from Filename for ALL selected Mp3's?",
                           "Tags updated successfully",
                           "Update Tag info from 1 Mp3 for ALL selected Mp3's?",
                           "Tags updated successfully", "Clear Tag info for ALL selected Mp3's?",
                           "Tags cleared successfully"}));
    EXPECT_TRUE(prompts.texts("error").isEmpty());
}

TEST_F(InfoDialogTest, OnACdRomTheFourTagButtonsStayOff)
{
    copy("lame_cbr128_plain.mp3", "a.mp3", RawTag("A"));
    copy("lame_vbr_xing.mp3", "b.mp3", RawTag("B"));
    setCdRomOverride(true);
    {
        list({0});
        TInfo info(&w(), w().infoSources());
        open(info);
        EXPECT_EQ(writeButtons(info), std::vector<bool>({false, false, false, false}));
        // Showing another file works the buttons out again, and that must not switch them back on.
        // Moving on and the edit fields stay usable, since neither writes to the disc.
        QTest::mouseClick(info.nextButton, Qt::LeftButton);
        EXPECT_EQ(info.fileNamePanel->text(), QStringLiteral("b.mp3"));
        EXPECT_EQ(writeButtons(info), std::vector<bool>({false, false, false, false}));
        EXPECT_TRUE(info.nextButton->isEnabled() && info.artistEdit->isEnabled());
    }
    {
        list({0, 1});
        TInfo info(&w(), w().infoSources());
        open(info);
        // Off a CD-ROM a selection has the last three of these on, so all four being off comes
        // from the override.
        EXPECT_EQ(writeButtons(info), std::vector<bool>({false, false, false, false}));
    }
}

// --- Real readers agree --------------------------------------------------------------------

QString Mp3info()
{
    // Empty if the tool is not on the search path; the test below is then skipped.
    return QStandardPaths::findExecutable(QStringLiteral("mp3info"));
}

// Checks both directions against a separate program. RawTag and the dialog could share a wrong
// idea of the layout and still agree with each other; mp3info would then disagree.
TEST_F(InfoDialogTest, Mp3infoReadsWhatSaveWroteAndTheDialogShowsWhatMp3infoWrote)
{
    const QString tool = Mp3info();
    if (tool.isEmpty())
        GTEST_SKIP() << "mp3info is not installed";
    copy("lame_cbr128_plain.mp3", "a.mp3");
    copy("lame_vbr_xing.mp3", "b.mp3");
    list({0});
    TInfo info(&w(), w().infoSources());
    open(info);
    info.artistEdit->setText(QString::fromUtf8("Bj\u00f6rk \u03a9"));
    info.titleEdit->setText(QStringLiteral("Human Behaviour"));
    info.albumEdit->setText(QStringLiteral("Debut"));
    info.yearEdit->setText(QStringLiteral("1993"));
    info.commentEdit->setText(QStringLiteral("First single"));
    info.genreBox->setCurrentIndex(52); // Electronic
    QTest::mouseClick(info.saveButton, Qt::LeftButton);

    QProcess reader;
    reader.start(tool, {QStringLiteral("-p"), QStringLiteral("%a|%t|%l|%y|%c|%G"), path("a.mp3")});
    ASSERT_TRUE(reader.waitForFinished(10000));
    // mp3info gives the tag's bytes as they are: ISO 8859-1.
    EXPECT_EQ(QString::fromLatin1(reader.readAllStandardOutput()),
              QString::fromUtf8("Bj\u00f6rk ?|Human Behaviour|Debut|1993|First single|52"));

    QProcess writer;
    writer.start(tool,
                 {QStringLiteral("-a"), QStringLiteral("Written Artist"), QStringLiteral("-t"),
                  QStringLiteral("Written Title"), QStringLiteral("-l"),
                  QStringLiteral("Written Album"), QStringLiteral("-y"), QStringLiteral("2020"),
                  QStringLiteral("-c"), QStringLiteral("Written Comment"), QStringLiteral("-g"),
                  QStringLiteral("17"), path("b.mp3")});
    ASSERT_TRUE(writer.waitForFinished(10000));
    ASSERT_EQ(writer.exitCode(), 0) << writer.readAllStandardError().toStdString();
    // The tool wrote b.mp3 while the dialog was already open on a.mp3, so Next must read the tag
    // from the disk at that moment.
    QTest::mouseClick(info.nextButton, Qt::LeftButton);
    EXPECT_EQ(info.fileNamePanel->text(), QStringLiteral("b.mp3"));
    EXPECT_EQ(edits(info), QStringList({"Written Artist", "Written Title", "Written Album", "2020",
                                        "Written Comment", "Rock"}));
    // The tool was given the number 17, and the dialog must show it both as that index and as the
    // name.
    EXPECT_EQ(info.genreBox->currentIndex(), 17);
}

} // namespace
} // namespace vantuna
