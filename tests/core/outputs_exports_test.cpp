/*
 * Runs the ASCII and HTML exports over a small catalogue and compares the files they write with
 * the expected text. The tests add records and change the settings record through edit and post;
 * exported() then runs one export into a scratch file and splits it at CR LF. An export goes by
 * the settings in force when it runs, so one test can change them and export the same records
 * again. Runs that fail are followed by a check that the busy window is closed and the grid is
 * live. Size texts and link targets also have tests that need no catalogue.
 */
#include "outputs/asciiexport.h"
#include "outputs/htmlexport.h"
#include "platform/text.h"

#include "outputs_fixture.h"

#include <QDir>
#include <QUrl>

#include <climits>

namespace vantuna::test {
namespace {

class AsciiExportTest : public OutputsTest
{
protected:
    // A non-zero ascRB selects the delimited layout with ascST between the fields, and 0 selects
    // fixed-width columns. The settings record must already exist, since this edits it rather than
    // appending one.
    void setLayout(int ascRB, const QString& ascST)
    {
        catalogue->tSetup->edit();
        catalogue->tSetupAscRB->setAsInteger(ascRB);
        catalogue->tSetupAscST->setAsString(ascST);
        catalogue->tSetup->post();
    }
    // A record with every field set.
    void addFull(const QString& text, double size, const QString& time = QStringLiteral("   03:25"))
    {
        Table& t = *catalogue->tMp3;
        t.append();
        // The callers pass a single character, so each field is offered 60 copies of it. A
        // character outside the basic plane takes two UTF-16 units, which makes 120 units.
        for (Field* f : {catalogue->tMp3Artist, catalogue->tMp3Title, catalogue->tMp3Where,
                         catalogue->tMp3Album, catalogue->tMp3Genre, catalogue->tMp3Year,
                         catalogue->tMp3Comment, catalogue->tMp3Path})
            f->setAsString(text.repeated(60));
        catalogue->tMp3Time->setAsString(time);
        catalogue->tMp3Bitrate->setAsString(QStringLiteral("128"));
        catalogue->tMp3Freq->setAsString(QStringLiteral("44"));
        catalogue->tMp3Size->setAsFloat(size);
        t.post();
    }
    // Every call writes the same out.txt, so the returned lines are the only lasting copy of an
    // earlier export.
    QStringList exported()
    {
        const QString path = scratchFile(QStringLiteral("out.txt"));
        ExportAscii(*catalogue, path);
        return lines(path);
    }
};

// Fixed-width lines must not shift whatever a record holds: text that fills its field, characters
// of one to four UTF-8 bytes, or next to nothing. Four records and the header make five lines.
TEST_F(AsciiExportTest, ColumnarLinesKeepTheirLengthOverExtremeRecords)
{
    setLayout(0, QStringLiteral(","));
    addFull(QStringLiteral("W"), 4294967295.0);      // every field full
    addFull(QStringLiteral("\u00c4"), 9999999999.0); // full, non-ASCII, the widest size
    addFull(QString::fromUtf8("\xf0\x9f\x8e\xb5"), 0, QString()); // pairs, empty time
    add({QString(u'A'), QString(), QString()});                   // nearly everything empty
    const QStringList out = exported();
    ASSERT_EQ(out.size(), 5);
    // Lengths are taken with charCount because QString::size() would count a character outside the
    // basic plane twice.
    EXPECT_EQ(charCount(out[0]), 227);
    EXPECT_TRUE(
        out[0].startsWith(QStringLiteral("Artist") + QString(36, u' ') + QStringLiteral("Title")));
    // The numeric headings stand over right-aligned columns: Time ends at offset 173, Bitr at 178,
    // Fq at 182 and Size at 195, where 163 + 32 = 195. The last 13 of these characters are the
    // size column.
    EXPECT_EQ(out[0].mid(163, 32), QStringLiteral("      Time Bitr  Fq         Size"));
    EXPECT_EQ(out[0].mid(195).trimmed(), QStringLiteral("Comment"));
    for (int i = 1; i < out.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(charCount(out[i]), 228);
    }
    // Sizes in 64 bits: 4 GB fills the 13 characters exactly.
    const QString big = FormatThousands(4294967295LL);
    // Ten digits and three separators make 13. A size cut to 32 signed bits would come out as -1
    // and miss this text.
    EXPECT_EQ(big.size(), 13);
    // The lines are searched as a whole because the export follows the table's order, not the
    // order of the adds. The single space before the comment shows that a full size column does
    // not push it along.
    EXPECT_TRUE(out.join(u'\n').contains(big + QStringLiteral(" WWWW")));
    EXPECT_EQ(busy.captions.last(), QStringLiteral("Exporting ASCII..."));
    // The progress maximum counts records, so the header line is not in it.
    EXPECT_EQ(busy.maxima.last(), 4);
    expectScreenRestored();
}

// The same record is exported three times with only the settings changed. Values are joined as
// they stand: the comma inside the artist is not quoted even when the delimiter is a comma, and
// the leading spaces of the time are kept.
TEST_F(AsciiExportTest, DelimitedLayoutJoinsTheFieldsByTheSetting)
{
    Table& t = *catalogue->tMp3;
    t.append();
    catalogue->tMp3Artist->setAsString(QStringLiteral("Crosby, Stills"));
    catalogue->tMp3Title->setAsString(QStringLiteral("Déjà Vu"));
    catalogue->tMp3Where->setAsString(QStringLiteral("cd1"));
    catalogue->tMp3Time->setAsString(QStringLiteral("   04:12"));
    catalogue->tMp3Bitrate->setAsString(QStringLiteral("192"));
    catalogue->tMp3Freq->setAsString(QStringLiteral("44"));
    catalogue->tMp3Size->setAsFloat(5e9);
    catalogue->tMp3Comment->setAsString(QStringLiteral("live"));
    t.post();
    // The size keeps its padding to 13 characters in this layout too. 5,000,000,000 is already 13
    // long, so the padding here is 13 - 13 = 0 spaces.
    const QString size =
        QString(13 - FormatThousands(5000000000LL).size(), u' ') + FormatThousands(5000000000LL);
    const struct
    {
        // Both 1 and -1 must count as delimited, as must 2. With the empty delimiter the fields
        // run together, so the header begins "ArtistTitleLocation".
        int ascRB;
        QString d;
    } cases[] = {{1, QStringLiteral(",")}, {-1, QString()}, {2, QStringLiteral(";")}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ascRB);
        setLayout(c.ascRB, c.d);
        const QStringList out = exported();
        ASSERT_EQ(out.size(), 2);
        EXPECT_EQ(out[0], QStringList({"Artist", "Title", "Location", "Album", "Genre", "Year",
                                       "Time", "Bitrate", "Frequency", "Size", "Comment"})
                              .join(c.d));
        EXPECT_EQ(out[1], QStringList({"Crosby, Stills", "Déjà Vu", "cd1", "", "", "", "   04:12",
                                       "192", "44", size, "live"})
                              .join(c.d));
    }
}

// With no record to walk the run still writes its header and opens the busy window with a maximum
// of 0.
TEST_F(AsciiExportTest, EmptyCatalogueGivesTheHeaderAlone)
{
    setLayout(0, QString());
    EXPECT_EQ(exported().size(), 1);
    EXPECT_EQ(busy.maxima.last(), 0);
}

TEST_F(AsciiExportTest, WriteFailureClosesTheBusyWindowAndResumesTheGrid)
{
    // /dev/full can be opened like a file but refuses written data as if the disk were full, so
    // the failure comes after a successful open.
    if (!QFileInfo::exists(QStringLiteral("/dev/full")))
        GTEST_SKIP() << "no /dev/full here";
    setLayout(0, QString());
    // At 228 characters and a CR LF a line, 3000 records come to about 690,000 bytes, far beyond a
    // usual file buffer, so a write can fail in mid-run and not just at the final flush. The
    // number in the artist keeps the records apart under the unique key of title, artist and
    // location.
    for (int i = 0; i < 3000; ++i)
        add({QStringLiteral("Artist %1").arg(i), QStringLiteral("Title"), QString()});
    EXPECT_THROW(ExportAscii(*catalogue, QStringLiteral("/dev/full")), IoError);
    expectScreenRestored();
    // Here the folder does not exist, so the failure comes at the open. The same clean-up must
    // follow.
    EXPECT_THROW(ExportAscii(*catalogue, scratchFile(QStringLiteral("no/folder.txt"))), IoError);
    expectScreenRestored();
}

TEST(AsciiSizeText, RoundsAndAlignsSizesOfAnyMagnitude)
{
    // 999.4 checks rounding, and 2147483648 is one more than a 32-bit int holds. 9.3e18 lies above
    // the largest qint64, about 9.22e18, so it must be limited before conversion: casting such a
    // double is undefined in C++.
    const std::pair<double, qint64> cases[] = {{0, 0},
                                               {999.4, 999},
                                               {1000, 1000},
                                               {-1234567, -1234567},
                                               {2147483648.0, 2147483648LL},
                                               {6e12, 6000000000000LL},
                                               {9.3e18, LLONG_MAX}};
    for (auto [size, bytes] : cases) {
        const QString text = AsciiSizeText(size);
        EXPECT_EQ(text.trimmed(), FormatThousands(bytes)) << size;
        // 13 is a minimum, not a limit: 6,000,000,000,000 takes 17 characters and must not be cut.
        EXPECT_GE(text.size(), 13);
    }
}

// Adds a music folder, apart from the scratch folder, for the files that records point to, because
// a title becomes a link only when its file exists.
class HtmlExportTest : public OutputsTest
{
protected:
    // The prefix replaces the file's folder in the link; an empty prefix makes the link point at
    // the file itself.
    void setLinks(bool on, const QString& prefix)
    {
        catalogue->tSetup->edit();
        catalogue->tSetupHtmlLink->setAsBoolean(on);
        catalogue->tSetupHtmlSt->setAsString(prefix);
        catalogue->tSetup->post();
    }
    // The content is of no account to these tests, which need only a file present under the exact
    // name.
    QString makeFile(const QString& name)
    {
        const QString path = QDir(music.path()).filePath(name);
        writeAll(path, "ID3");
        return path;
    }
    // An empty location exports the whole catalogue; otherwise only records with that location are
    // written.
    QStringList exported(const QString& location = QString())
    {
        const QString path = scratchFile(QStringLiteral("out.htm"));
        ExportHtml(*catalogue, path, location);
        return lines(path);
    }
    // The record lines between the header and the footer.
    static QStringList rows(const QStringList& page) { return page.mid(7, page.size() - 11); }
    static QString footer()
    {
        return QStringLiteral("<p> Generated by Vantuna: <a href=\"") + HomePageAddress +
               QStringLiteral("\"> Go To Vantuna Homepage</a></p>");
    }
    QTemporaryDir music;
};

// The eleven lines are seven of header and four of footer, the counts that rows() strips. A page
// without records therefore gives mid(7, 0), an empty list, and a line added to either part means
// changing rows() as well.
TEST_F(HtmlExportTest, PageWithoutRecordsHoldsTheHeaderAndFooterLines)
{
    const QStringList want = {
        QStringLiteral("<HTML>"),
        QStringLiteral("<meta charset=\"utf-8\">"),
        QStringLiteral("<h1>Mp3 Collection</h1>"),
        QStringLiteral("<table width=760 border=1 colspan=1 cellpadding=5>"),
        QStringLiteral("<td width=250><font size=\"+1\"> <B>Artist</B> </font>"),
        QStringLiteral("<td width=310><font size=\"+1\"> <B>Title</B> </font>"),
        QStringLiteral("<td width=200><font size=\"+1\"> <B>Album</B> </font>"),
        QStringLiteral("</table>"),
        footer(),
        QStringLiteral("</BODY>"),
        QStringLiteral("</HTML>")};
    EXPECT_EQ(exported(), want);
    // The record's location is the first ten characters of the filter below, so a filter cut to
    // the field's length would wrongly match it.
    add({QStringLiteral("A"), QStringLiteral("T"), QStringLiteral("0123456789")});
    // Longer than the Location field: nothing can match.
    EXPECT_EQ(exported(QStringLiteral("0123456789X")), want);
    EXPECT_EQ(busy.captions.last(), QStringLiteral("Exporting Html..."));
    expectScreenRestored();
}

TEST_F(HtmlExportTest, LocationMustMatchExactly)
{
    add({QStringLiteral("Upper"), QStringLiteral("T"), QStringLiteral("CD1")});
    add({QStringLiteral("Lower"), QStringLiteral("T"), QStringLiteral("cd1")});
    add({QStringLiteral("Other"), QStringLiteral("T"), QStringLiteral("cd2")});
    // Matching respects case and keeps the leading space of " cd1". The unfiltered case also fixes
    // the order: by artist, not the order of adding.
    const std::pair<QString, QStringList> cases[] = {
        {QStringLiteral("cd1"), {QStringLiteral("Lower")}},
        {QStringLiteral(" cd1"), {}},
        {QString(), {QStringLiteral("Lower"), QStringLiteral("Other"), QStringLiteral("Upper")}},
    };
    for (const auto& [location, artists] : cases) {
        SCOPED_TRACE(location.toStdString());
        QStringList got;
        // Splitting "<tr><td>Lower</A></td>..." at "<td>" puts "Lower</A></td>" in section 1, and
        // cutting that at the first "<" leaves "Lower".
        for (const QString& row : rows(exported(location)))
            got << row.section(QStringLiteral("<td>"), 1, 1).section(u'<', 0, 0);
        EXPECT_EQ(got, artists);
    }
}

TEST_F(HtmlExportTest, TitlesLinkToFilesThatAreThereWhenLinksAreOn)
{
    const QString song = makeFile(QStringLiteral("My Song.mp3"));
    const QString odd = makeFile(QStringLiteral("Café & #1.mp3"));
    // Artists A to E sort in the order of adding, so page[0] to page[4] below are these records in
    // turn.
    add({QStringLiteral("A"), QStringLiteral("Song"), QString(), 0, song, QStringLiteral("Al")});
    add({QStringLiteral("B"), QStringLiteral("Odd"), QString(), 0, odd});
    add({QStringLiteral("C"), QStringLiteral("No path"), QString()});
    add({QStringLiteral("D"), QStringLiteral("Gone"), QString(), 0,
         QDir(music.path()).filePath(QStringLiteral("gone.mp3"))});
    add({QStringLiteral("E"), QStringLiteral("No folder"), QString(), 0,
         QStringLiteral("/no/such/folder/x.mp3")});

    setLinks(false, QStringLiteral("files/"));
    // The search is for "<a " because cells end in "</A>" whether or not they hold a link.
    for (const QString& row : rows(exported()))
        EXPECT_FALSE(row.contains(QStringLiteral("<a "))) << row.toStdString();

    setLinks(true, QStringLiteral("files/"));
    QStringList page = rows(exported());
    ASSERT_EQ(page.size(), 5);
    EXPECT_EQ(page[0], QStringLiteral("<tr><td>A</A></td><td><a href=\"files/My%20Song.mp3\">Song"
                                      "</A></td><td>Al</A></td>"));
    // The file name is percent-encoded as UTF-8. A bare # would start a fragment and cut the name
    // short, so "#1" becomes "%231".
    EXPECT_TRUE(
        page[1].contains(QStringLiteral("<a href=\"files/Caf%C3%A9%20%26%20%231.mp3\">Odd")));
    // These are the record with no path, the one whose file is gone and the one whose folder is
    // missing. Their titles stay plain text.
    for (int i = 2; i < 5; ++i)
        EXPECT_FALSE(page[i].contains(QStringLiteral("<a "))) << page[i].toStdString();

    // Without a prefix the link is the file where it lies.
    setLinks(true, QString());
    page = rows(exported());
    // Section 1 between double quotes is the href value, as it is the first quoted text in the
    // row.
    const QString href = page[0].section(u'"', 1, 1);
    EXPECT_TRUE(href.startsWith(QStringLiteral("file:///"))) << href.toStdString();
    // Decoding the URL must give back the exact path, which holds whatever temporary folder is in
    // use.
    EXPECT_EQ(QUrl(href).toLocalFile(), QFileInfo(song).absoluteFilePath());
    EXPECT_FALSE(href.contains(u' '));
}

// Outside Windows a colon or a backslash is part of a file's name, not the end of its folder.
TEST_F(HtmlExportTest, NamesWithColonsOrBackslashesGetLinks)
{
#ifdef Q_OS_WIN
    GTEST_SKIP() << "Windows names hold neither";
#else
    const struct
    {
        const char* name;
        const char* href;
    } cases[] = {
        {"Live: Song.mp3", "files/Live%3A%20Song.mp3"},
        {"AC\\DC.mp3", "files/AC%5CDC.mp3"},
        {"a:b\\c:.mp3", "files/a%3Ab%5Cc%3A.mp3"},
    };
    QStringList files;
    for (const auto& c : cases) {
        files << makeFile(QString::fromLatin1(c.name));
        // files.size() is read after the append, giving A1, A2 and A3, so rows sorted by artist
        // line up with cases and files.
        add({QStringLiteral("A%1").arg(files.size()), QStringLiteral("Song"), QString(), 0,
             files.last()});
    }
    setLinks(true, QStringLiteral("files/"));
    const QStringList prefixed = rows(exported());
    setLinks(true, QString());
    const QStringList direct = rows(exported());
    ASSERT_EQ(prefixed.size(), files.size());
    ASSERT_EQ(direct.size(), files.size());
    for (qsizetype i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(prefixed[i].section(u'"', 1, 1), QLatin1String(cases[i].href))
            << prefixed[i].toStdString();
        // The direct link is checked by decoding it, since its folder part differs from run to
        // run. A backslash treated as a separator would not come back as the same name.
        EXPECT_EQ(QUrl(direct[i].section(u'"', 1, 1)).toLocalFile(),
                  QFileInfo(files[i]).absoluteFilePath())
            << direct[i].toStdString();
    }
#endif
}

TEST(HtmlLinkTarget, PrefixesOfEveryKindGiveProperUrls)
{
    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath(QStringLiteral("a b.mp3"));
    // Opening for writing creates an empty file, and the temporary QFile closes it at the end of
    // the statement.
    QFile(file).open(QIODevice::WriteOnly);
    // Only the name "a b.mp3" is taken from the file. A relative prefix stays relative, a space in
    // a web address becomes %20, and an absolute path turns into a file URL.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("files/"), QStringLiteral("files/a%20b.mp3")},
        {QStringLiteral("http://host/my music/"),
         QStringLiteral("http://host/my%20music/a%20b.mp3")},
        {QStringLiteral("/srv/share/"), QStringLiteral("file:///srv/share/a%20b.mp3")},
    };
    for (const auto& [prefix, target] : cases)
        EXPECT_EQ(HtmlLinkTarget(prefix, file), target) << prefix.toStdString();
}

// The ampersand has to be replaced before the other characters. In the other order "<" would
// become "&lt;" and then "&amp;lt;".
TEST_F(HtmlExportTest, EveryTextIsEscaped)
{
    add({QStringLiteral("Tom & Jerry"), QStringLiteral("<b>&\"x\""), QString(), 0, QString(),
         QStringLiteral("1 < 2 > 0")});
    const QStringList page = rows(exported());
    ASSERT_EQ(page.size(), 1);
    EXPECT_EQ(page[0], QStringLiteral("<tr><td>Tom &amp; Jerry</A></td><td>&lt;b&gt;&amp;&quot;x"
                                      "&quot;</A></td><td>1 &lt; 2 &gt; 0</A></td>"));
}

TEST_F(HtmlExportTest, TidyFindsNoErrors)
{
    const QString tidy = tool("tidy");
    if (tidy.isEmpty())
        GTEST_SKIP() << "tidy is not installed";
    const QString song = makeFile(QStringLiteral("Ünïcode & <b>.mp3"));
    // An unknown tag left unescaped is an error to tidy.
    add({QStringLiteral("Tom <xyz> & Jerry"), QStringLiteral("<b>&"), QStringLiteral("cd1"), 0,
         song, QStringLiteral("\"Quoted\" <i>")});
    add({QStringLiteral("坂本龍一"), QStringLiteral("Merry Christmas"), QStringLiteral("cd1")});
    // Both link forms go through the checker: a relative address and a full file URL.
    for (const QString& prefix : {QStringLiteral("files/"), QString()}) {
        setLinks(true, prefix);
        const QString path = scratchFile(QStringLiteral("page.htm"));
        ExportHtml(*catalogue, path, QString());
        QProcess p;
        p.start(tidy, {QStringLiteral("-errors"), QStringLiteral("-q"), path});
        ASSERT_TRUE(p.waitForFinished(30000));
        // Tidy writes its findings to standard error, so that stream is kept for the failure text
        // and the search below.
        const QString report = QString::fromUtf8(p.readAllStandardError());
        // Exit 2 means errors; warnings (the page's old-style markup) are 1.
        EXPECT_LT(p.exitCode(), 2) << report.toStdString();
        EXPECT_FALSE(report.contains(QStringLiteral("Error:"))) << report.toStdString();
    }
}

} // namespace
} // namespace vantuna::test
