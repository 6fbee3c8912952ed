/*
 * These tests save setup values into a catalogue and load them back through a second one, try the
 * rules for template words, fill the print picker up to its width limit and rewrite the template
 * file. Tests that touch the disk work in a temporary program folder of their own. The last test
 * runs on Unix alone, because it makes a write fail through a process resource limit.
 */
#include "catalogue/catalogue.h"
#include "settings/setupvalues.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#endif

using namespace vantuna;

namespace {

// A file that cannot be opened yields a marker text and not an empty array, so a missing file
// cannot pass for an empty one.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

TEST(SetupValues, SaveAndLoadEveryFieldLeavingTheRetainedFolders)
{
    test::TempProgramFolder folder;
    Catalogue c(folder.path());
    c.CreateMissingFiles();
    c.OpenTables();
    c.StartUpOrder();
    // This value goes in through the table itself, before the save, because v below does not set
    // it. SaveSetupValues has to leave it as it finds it.
    c.tSetup->edit();
    c.tSetupLd1->setAsString(QStringLiteral("/kept"));
    c.tSetup->post();

    SetupValues v;
    v.RenT = 3;
    v.RenRC = QStringLiteral("_-");
    v.RenCT = QStringLiteral("2");
    v.AT = true;
    v.AscRB = 1;
    v.AscST = QStringLiteral(";");
    v.Decoder = QStringLiteral("/usr/bin/l3dec");
    v.DecSw = QStringLiteral("-q");
    v.HtmlLink = true;
    v.HtmlSt = QStringLiteral("http://example.org/");
    v.PrintF = QStringLiteral("99999999999"); // one more than the field holds
    SaveSetupValues(c, v);

    // Loading goes through a second Catalogue on the same folder, so the checks do not just read
    // back the fields c still holds. The files exist by now, so opening the tables is enough.
    Catalogue again(folder.path());
    again.OpenTables();
    const SetupValues l = LoadSetupValues(again);
    EXPECT_EQ(l.RenT, 3);
    EXPECT_EQ(l.RenRC, v.RenRC);
    EXPECT_EQ(l.RenCT, v.RenCT);
    EXPECT_TRUE(l.AT);
    EXPECT_EQ(l.AscRB, 1);
    EXPECT_EQ(l.AscST, v.AscST);
    EXPECT_EQ(l.Decoder, v.Decoder);
    EXPECT_EQ(l.DecSw, v.DecSw);
    EXPECT_TRUE(l.HtmlLink);
    EXPECT_EQ(l.HtmlSt, v.HtmlSt);
    // Eleven nines went in and ten come back: a text that is too long is cut at the field's width,
    // not refused.
    EXPECT_EQ(l.PrintF, QStringLiteral("9999999999"));
    EXPECT_EQ(again.tSetupLd1->asString(), QStringLiteral("/kept"));
    // Saving has to change the existing setup record; appending one would give a count of 2.
    EXPECT_EQ(again.tSetup->recordCount(), 1);
}

TEST(SetupValues, TemplateWords)
{
    // Both words must occur, in either order and any letter case. They may be part of longer
    // words, as in "Artists_Titles".
    const struct
    {
        const char* text;
        bool passes;
    } cases[] = {{"Artist - Title", true},
                 {"title (artist)", true},
                 {"Artists_Titles", true},
                 {"Artist-Name", false},
                 {"artist only", false},
                 {"TITLE", false},
                 {"", false}};
    for (const auto& c : cases)
        EXPECT_EQ(HasTemplateWords(QString::fromLatin1(c.text)), c.passes) << c.text;
    EXPECT_EQ(TemplateWordsMessage(),
              QStringLiteral("Template must include \"Artist\" and \"Title\""));
}

TEST(SetupValues, PrintPickerFollowsTheWidthLimit)
{
    // AddPrintField changes both variables when it takes a column and neither when it refuses.
    // They carry over from step to step, so the order of the steps matters.
    QString order;
    std::uint8_t total = 0;
    // Title, Artist, Album, Comment (refused), Genre, Frequency, then everything refused.
    const struct
    {
        int column;
        bool taken;
        const char* order;
        int total;
    } steps[] = {{colTitle, true, "1", 35},      {colArtist, true, "12", 60},
                 {colAlbum, true, "124", 83},    {colComment, false, "124", 83},
                 {colGenre, true, "1245", 97},   {colFrequency, true, "12459", 100},
                 {colYear, false, "12459", 100}, {colFrequency, false, "12459", 100}};
    // The limit itself can be reached: Genre brings 83 to 97, and Frequency adds 3 to make exactly
    // 100. After that Year is refused, and so is a second Frequency.
    for (const auto& s : steps) {
        EXPECT_EQ(AddPrintField(order, total, s.column), s.taken) << s.column;
        EXPECT_EQ(order, QString::fromLatin1(s.order));
        EXPECT_EQ(total, s.total);
    }
    EXPECT_EQ(PrintWidthOf(order), 100);
    EXPECT_EQ(PrintWidthOf(QString()), 0);
    EXPECT_EQ(PrintWidthOf(QStringLiteral("1x?A")), 45);        // strangers add nothing
    EXPECT_EQ(PrintWidthOf(QStringLiteral("1111111111")), 255); // no wrap past 8 bits
}

TEST(SetupValues, TemplateFileIsReplacedWhole)
{
    test::TempProgramFolder folder;
    // The folder path already ends in a separator, so the file name is joined on directly.
    const QString path = folder.path() + QStringLiteral("template");
    WriteTemplateFile(folder.path(),
                      {QStringLiteral("artist - title"), QStringLiteral("ä title artist")});
    // Every line ends in CR LF, the last one included, and the text is UTF-8: "ä" becomes the two
    // bytes C3 A4.
    EXPECT_EQ(readAll(path), QByteArray("artist - title\r\n\xc3\xa4 title artist\r\n"));
    WriteTemplateFile(folder.path(), {});
    // An empty list must leave a file of zero bytes. Had the file been removed, readAll would
    // return its marker text.
    EXPECT_EQ(readAll(path), QByteArray());
}

#ifdef Q_OS_UNIX
TEST(SetupValues, FailedTemplateWriteIsReportedAndTheOldFileStays)
{
    test::TempProgramFolder folder;
    const QString path = folder.path() + QStringLiteral("template");
    WriteTemplateFile(folder.path(), {QStringLiteral("artist - title")});
    const QByteArray before = readAll(path);

    // A file size limit makes the write fail part way, as a full disk would.
    QStringList many;
    // Each line takes at least 16 bytes with its line end, so 2000 of them come to more than
    // 32,000 bytes, far over the 1000 allowed below.
    for (int i = 0; i < 2000; ++i)
        many << QStringLiteral("artist %1 title").arg(i);
    struct rlimit old;
    getrlimit(RLIMIT_FSIZE, &old);
    // By default SIGXFSZ ends the process when a write passes the limit. With the signal ignored,
    // the write returns an error instead, which is what the test needs.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // Only the soft limit is lowered. The hard limit stays, so the old value can be set again
    // without special rights.
    small.rlim_cur = 1000;
    setrlimit(RLIMIT_FSIZE, &small);
    bool failed = false;
    try {
        WriteTemplateFile(folder.path(), many);
    } catch (const IoError& e) {
        failed = e.message().contains(QStringLiteral("template"));
    }
    // The limit holds for the whole process, so it is lifted before the checks and before any
    // later test writes a file.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_TRUE(failed);
    EXPECT_EQ(readAll(path), before);
    // The template must be the only file left, so the failed write may not leave a partial or
    // temporary file beside it.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files),
              (QStringList{QStringLiteral("template")}));
}
#endif

} // namespace
