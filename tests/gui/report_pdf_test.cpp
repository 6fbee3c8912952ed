// The report printed to PDF and read back as text, as a reader of the printout sees it.

#include "outputs/forms/rpmp3.h"

#include "catalogue/catalogue.h"
#include "catalogue/columns.h"
#include "testsupport.h"

#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace vantuna {
namespace {

// Gives each test an empty catalogue in its own folder. A test adds records, prints them to
// report.pdf and inspects the text that pdftotext finds there; words() reads the file the latest
// print left behind, so it has to come after a print.
class ReportPdf : public ::testing::Test
{
protected:
    void SetUp() override
    {
        pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
        // A skip in SetUp also skips the test body, so the tests can rely on the tool and on an
        // open catalogue.
        if (pdftotext.isEmpty())
            GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
        catalogue = std::make_unique<Catalogue>(folder.path());
        // The folder starts out empty, so the table files are created before they are opened.
        catalogue->CreateMissingFiles();
        catalogue->OpenTables();
    }
    void add(const QString& title, const QString& artist, const QString& where,
             const QString& genre = QStringLiteral("Rock"))
    {
        Catalogue& c = *catalogue;
        // The new record is opened by append, filled field by field and stored by post; the order
        // matters.
        c.tMp3->append();
        c.tMp3Title->setAsString(title);
        c.tMp3Artist->setAsString(artist);
        c.tMp3Where->setAsString(where);
        c.tMp3Genre->setAsString(genre);
        c.tMp3Album->setAsString(QStringLiteral("Album of ") + artist);
        c.tMp3->post();
    }
    void addMany(int n, const QString& where = QStringLiteral("cd1"),
                 const QString& prefix = QStringLiteral("Song"))
    {
        catalogue->tMp3->beginBatch();
        // Titles are padded to three digits so that text order equals number order. Artists repeat
        // every seven records: Song 000 and Song 007 both belong to Artist 0, which gives the sort
        // ties to resolve.
        for (int i = 0; i < n; ++i)
            add(prefix + QStringLiteral(" %1").arg(i, 3, 10, QLatin1Char('0')),
                QStringLiteral("Artist %1").arg(i % 7), where);
        catalogue->tMp3->commitBatch();
    }
    // The report printed to a PDF file, as pdftotext -layout reads it: one text per page.
    QStringList print(std::uint8_t sortColumn, const QString& location, const QString& printF,
                      int* pagesPrinted = nullptr)
    {
        // The report is kept in the fixture so that printAgain can run the same object a second
        // time.
        report = std::make_unique<TRpMp3>(nullptr, catalogue->tMp3->database(), sortColumn,
                                          location, printF);
        return printAgain(pagesPrinted);
    }
    // The same report run once more, as a print from the preview runs it.
    QStringList printAgain(int* pagesPrinted = nullptr)
    {
        const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
        // Without this a run that prints nothing would be judged by the file of the run before.
        QFile::remove(pdf);
        {
            // The inner block destroys the printer before the file is opened for reading, so the
            // PDF is complete by then.
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            TRpMp3::setReportPage(printer);
            const int pages = report->print(printer);
            if (pagesPrinted)
                *pagesPrinted = pages;
        }
        // No file means that no page was printed; NoRecordNoPage depends on getting an empty list
        // here.
        if (!QFileInfo::exists(pdf))
            return {};
        QProcess p;
        // The final "-" makes pdftotext write to standard output instead of a text file.
        p.start(pdftotext, {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        EXPECT_TRUE(p.waitForFinished(30000));
        // A form feed ends each page, so three pages split into four parts; the empty last part is
        // dropped to make the list size equal the page count.
        QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'));
        if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
            pages.removeLast();
        return pages;
    }
    // The left edge of each word of the first page in report units from the left margin, in
    // reading order: pdftotext -bbox gives the places in points.
    std::vector<std::pair<QString, double>> words() const
    {
        QProcess p;
        p.start(pdftotext, {QStringLiteral("-bbox"), dir.filePath(QStringLiteral("report.pdf")),
                            QStringLiteral("-")});
        EXPECT_TRUE(p.waitForFinished(30000));
        const QString html = QString::fromUtf8(p.readAllStandardOutput());
        // Keeps only what precedes the first closing page tag, which is the first page.
        const QString page1 = html.section(QStringLiteral("</page>"), 0, 0);
        std::vector<std::pair<QString, double>> out;
        // The groups are the left edge, the top edge and the word itself; the top edge is matched
        // but not used.
        const QRegularExpression re(
            QStringLiteral(R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)"[^>]*>([^<]*)</word>)re"));
        for (auto it = re.globalMatch(page1); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            // 12.7 mm is 36 points; a unit is 1/96 inch, 0.75 point.
            out.push_back({m.captured(3), (m.captured(1).toDouble() - 36.0) / 0.75});
        }
        return out;
    }
    // Blank lines are dropped because the layout output may hold some between rows. On a report
    // page, index 0 is then the title, 1 the captions and 2 the first record.
    static QStringList lines(const QString& page)
    {
        QStringList out;
        for (const QString& l : page.split(QLatin1Char('\n')))
            if (!l.trimmed().isEmpty())
                out << l;
        return out;
    }
    // Where each word stands on the line, in characters.
    static int column(const QString& line, const QString& word)
    {
        const QRegularExpression re(QStringLiteral("(^|\\s)") + QRegularExpression::escape(word) +
                                    QStringLiteral("(\\s|$)"));
        const QRegularExpressionMatch m = re.match(line);
        return m.hasMatch() ? int(m.capturedStart(0)) + (m.captured(1).isEmpty() ? 0 : 1) : -1;
    }

    QString pdftotext;
    test::TempProgramFolder folder;
    QTemporaryDir dir;
    std::unique_ptr<Catalogue> catalogue;
    // Declared after the catalogue whose database it prints from, so it is destroyed first.
    std::unique_ptr<TRpMp3> report;
};

TEST_F(ReportPdf, PagesHeadersAndSummary)
{
    addMany(130);
    int printed = 0;
    const QStringList pages = print(colArtist, {}, QStringLiteral("215"), &printed);
    // 56 rows fit on an A4 page under the two headers: 56, 56, 18 and the summary.
    ASSERT_EQ(pages.size(), 3);
    EXPECT_EQ(printed, 3);
    // The title and the captions repeat on each page, and the page number counts from 1 while p
    // counts from 0.
    for (int p = 0; p < pages.size(); ++p) {
        const QStringList l = lines(pages[p]);
        ASSERT_GE(l.size(), 3);
        EXPECT_TRUE(l[0].contains(QRegularExpression(
            QStringLiteral("^\\s*Page:\\s+%1\\s+Vantuna by Artist\\s+\\S").arg(p + 1))))
            << l[0].toStdString();
        EXPECT_TRUE(l[1].contains(QRegularExpression(QStringLiteral("Artist\\s+Title\\s+Genre"))))
            << l[1].toStdString();
    }
    EXPECT_EQ(lines(pages[0]).size(), 2 + 56);
    const QStringList last = lines(pages[2]);
    // The summary stands on the last page only: two headers, the 18 rows left after 2 x 56 of 130,
    // and one summary line make 21.
    EXPECT_EQ(last.size(), 2 + 18 + 1);
    EXPECT_TRUE(last.last().contains(
        QRegularExpression(QStringLiteral("Number of Mp3's : 130\\s+Generated by Vantuna: http"))))
        << last.last().toStdString();
    // Artist order: Artist 0's songs first, ties by title.
    EXPECT_TRUE(lines(pages[0])[2].contains(
        QRegularExpression(QStringLiteral("Artist 0\\s+Song 000\\s+Rock"))));
}

TEST_F(ReportPdf, TitlePerSortOrder)
{
    addMany(3);
    // Runs through each sort column; the title must name the caption of that column. Three records
    // keep the report to one page.
    for (int c = 0; c < CatalogueColumnCount; ++c) {
        const QStringList pages = print(std::uint8_t(c), {}, QStringLiteral("1"));
        ASSERT_EQ(pages.size(), 1) << c;
        EXPECT_TRUE(lines(pages[0])[0].contains(QStringLiteral("Vantuna by ") +
                                                ColumnTable[FieldCaptions][c]))
            << lines(pages[0])[0].toStdString();
    }
}

TEST_F(ReportPdf, ColumnsStandWhereThePrintCodesPutThem)
{
    add(QStringLiteral("Tune"), QStringLiteral("Band"), QStringLiteral("cd1"),
        QStringLiteral("Jazz"));
    // Each digit of the code prints one column: 2 is Artist, 1 is Title, 5 is Genre. A left edge
    // depends on what stands before it: Title is at 2 when it comes first and at 175 after Artist.
    // A digit may repeat, as in "11", and the letter in "21a5" prints nothing and takes no room.
    struct Case
    {
        const char* printF;
        QStringList captions; // in printed order
        QStringList values;
        std::vector<int> lefts; // report units
    };
    const Case cases[] = {
        {"215", {"Artist", "Title", "Genre"}, {"Band", "Tune", "Jazz"}, {2, 175, 420}},
        {"11", {"Title", "Title"}, {"Tune", "Tune"}, {2, 245}},
        {"21a5", {"Artist", "Title", "Genre"}, {"Band", "Tune", "Jazz"}, {2, 175, 420}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.printF);
        // Sorted by Year, so that no caption appears in the title.
        const QStringList pages = print(colYear, {}, QString::fromLatin1(c.printF));
        ASSERT_EQ(pages.size(), 1);
        const QStringList l = lines(pages[0]);
        ASSERT_GE(l.size(), 4);
        // Captions and values in reading order, each at its column's left edge.
        const auto placed = words();
        // Keeping only captions and values leaves the captions first and the values after them.
        // For "215" that is six entries, 0 to 2 captions and 3 to 5 values, so the value of column
        // i is at lefts.size() + i.
        std::vector<std::pair<QString, double>> row;
        for (const auto& w : placed)
            if (c.captions.contains(w.first) || c.values.contains(w.first))
                row.push_back(w);
        // Has to be fatal, because the loop below indexes row by this size.
        ASSERT_EQ(row.size(), 2 * c.lefts.size());
        for (size_t i = 0; i < c.lefts.size(); ++i) {
            EXPECT_EQ(row[i].first, c.captions[int(i)]);
            // The tolerance of 1.5 units is a little over one point, enough for rounding but far
            // less than the distance between columns.
            EXPECT_NEAR(row[i].second, c.lefts[i], 1.5) << row[i].first.toStdString();
            const auto& value = row[c.lefts.size() + i];
            EXPECT_EQ(value.first, c.values[int(i)]);
            EXPECT_NEAR(value.second, c.lefts[i], 1.5) << value.first.toStdString();
        }
        // The captions are single words, so the word count of the line shows that no further
        // column was printed.
        EXPECT_EQ(l[1].simplified().split(u' ').size(), c.captions.size());
    }
}

TEST_F(ReportPdf, CountOfTwentyFiveOnEveryRun)
{
    addMany(25);
    // The second run reuses the same report object. Its counter has to start again from zero: a
    // count carried over would give 50 in the summary and in PrintedCount().
    for (int run = 0; run < 2; ++run) {
        const QStringList pages =
            run == 0 ? print(colArtist, {}, QStringLiteral("12")) : printAgain();
        ASSERT_EQ(pages.size(), 1);
        EXPECT_EQ(lines(pages[0]).size(), 2 + 25 + 1);
        EXPECT_TRUE(lines(pages[0]).last().contains(QStringLiteral("Number of Mp3's : 25")));
        EXPECT_EQ(report->PrintedCount(), 25);
    }
}

TEST_F(ReportPdf, LocationWithQuotesSelectsExactlyItsRecords)
{
    // The three locations differ only in their quotes or their case. Of the 15 records just the
    // first 4 may be printed, so the match must be exact and must cope with both kinds of quote in
    // the text.
    const QString tricky = QStringLiteral(R"(it's "45")");
    addMany(4, tricky);
    addMany(6, QStringLiteral("it's 45"));
    addMany(5, QStringLiteral(R"(IT'S "45")"), QStringLiteral("Tune"));
    const QStringList pages = print(colArtist, tricky, QStringLiteral("13"));
    ASSERT_EQ(pages.size(), 1);
    const QStringList l = lines(pages[0]);
    EXPECT_EQ(l.size(), 2 + 4 + 1);
    // Code 3 prints the Location column, so the four record lines, at 2 to 5 below the headers,
    // can be checked for the text itself.
    for (int i = 2; i < 6; ++i)
        EXPECT_TRUE(l[i].contains(tricky)) << l[i].toStdString();
    EXPECT_TRUE(l.last().contains(QStringLiteral("Number of Mp3's : 4")));
}

TEST_F(ReportPdf, NoRecordNoPage)
{
    addMany(3);
    // Starts at -1 so that the 0 expected below must have been written by the print.
    int printed = -1;
    EXPECT_TRUE(
        print(colArtist, QStringLiteral("nowhere"), QStringLiteral("1"), &printed).isEmpty());
    EXPECT_EQ(printed, 0);
}

TEST_F(ReportPdf, LongTextsAreCutAtTheirColumn)
{
    add(QStringLiteral("A title far too long for its printed column of the page"),
        QStringLiteral("An artist with a rather long name here"), QStringLiteral("cd1"));
    // The codes put Location first and Artist right after it; the long title serves only as the
    // sort key.
    const QStringList pages = print(colTitle, {}, QStringLiteral("32"));
    ASSERT_EQ(pages.size(), 1);
    const QString row = lines(pages[0])[2];
    // Location has 70 units: the artist is not overprinted by it.
    EXPECT_TRUE(row.contains(QStringLiteral("cd1"))) << row.toStdString();
    // Only the beginning of the artist is required, since its end may be cut at the column's edge.
    EXPECT_TRUE(row.contains(QStringLiteral("An artist with"))) << row.toStdString();
}

} // namespace
} // namespace vantuna
