/*
 * Checks the Vnt exchange format at three levels: the bytes of one record, the cutting of texts to
 * their areas, and whole exports and imports against a catalogue. Hand-made records from record()
 * go through vntFile() into ImportVnt, and songs() then reads the table back as text. Failing
 * imports are checked for what they leave behind: the records already added, a table back in
 * Browse state, the busy window closed and the grid updates running.
 */
#include "outputs/vnt.h"

#include "outputs_fixture.h"

#include <QDir>

namespace vantuna::test {
namespace {

class VntTest : public OutputsTest
{
protected:
    // The artists and titles of the catalogue in Artist order, "artist|title|where".
    QStringList songs()
    {
        QStringList out;
        catalogue->tMp3->walk([&](const Table::Row& row) {
            out << row.values.at(catalogue->tMp3Artist->index()).toString() + u'|' +
                       row.values.at(catalogue->tMp3Title->index()).toString() + u'|' +
                       row.values.at(catalogue->tMp3Where->index()).toString();
            return true;
        });
        return out;
    }
    static QByteArray record(const QByteArray& artist, const QByteArray& title)
    {
        // Byte 0 is the artist's length and the artist starts at byte 1; byte 41 is the title's
        // length and the title starts at byte 42. An artist over 40 bytes would run into byte 41,
        // and a title over 50 would lengthen the record.
        QByteArray r(VntRecordSize, '\0');
        r[0] = char(artist.size());
        r.replace(1, artist.size(), artist);
        r[41] = char(title.size());
        r.replace(42, title.size(), title);
        return r;
    }
    QString vntFile(const QByteArray& data)
    {
        const QString path = scratchFile(QStringLiteral("in.vnt"));
        writeAll(path, data);
        return path;
    }
};

TEST_F(VntTest, RecordLayoutHoldsLengthBytesAndAreas)
{
    const QString title50(50, QChar(u't'));
    char r[VntRecordSize];
    // The buffer starts full of x, so a byte that the encoder leaves alone shows up. After ABC the
    // 37 bytes from 4 to 40 must have become zero.
    std::memset(r, 'x', sizeof r);
    EncodeVntRecord(QStringLiteral("ABC"), title50, r);
    const QByteArray bytes(r, VntRecordSize);
    EXPECT_EQ(bytes.at(0), 3);
    EXPECT_EQ(bytes.mid(1, 3), "ABC");
    EXPECT_EQ(bytes.mid(4, 37), QByteArray(37, '\0'));
    EXPECT_EQ(bytes.at(41), 50);
    EXPECT_EQ(bytes.mid(42), title50.toLatin1());

    EncodeVntRecord(QString(40, QChar(u'a')), QString(), r);
    EXPECT_EQ(r[0], 40);
    EXPECT_EQ(QByteArray(r + 1, 40), QByteArray(40, 'a'));
    EXPECT_EQ(r[41], 0);
}

TEST_F(VntTest, TextsAreCutToTheirAreasAtACharacterBoundary)
{
    // The areas are 40 and 50 bytes. One a and 20 é make 41 bytes, so the last é goes and 1 + 19 *
    // 2 = 39 remain. 17 signs of 3 bytes make 51 and are cut to 16 * 3 = 48; 13 of 4 bytes make 52
    // and are cut to 12 * 4 = 48.
    const struct
    {
        QString text;
        int area;
        int bytes;
    } cases[] = {
        {QString(25, QChar(u'\u00e9')), VntArtistArea, 40},        // 2-byte: 20 fit exactly
        {u'a' + QString(20, QChar(u'\u00e9')), VntArtistArea, 39}, // the 20th would split
        {QString(17, QChar(u'\u20ac')), VntTitleArea, 48},         // 3-byte
        {QString::fromUtf8("\xf0\x9d\x84\x9e").repeated(13), VntTitleArea, 48}, // 4-byte
        {QStringLiteral("plain"), VntArtistArea, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const QByteArray cut = VntText(c.text, c.area);
        EXPECT_EQ(cut.size(), c.bytes);
        // Half a character would decode to a replacement sign and encode to other bytes, so the
        // way there and back proves that the cut fell between characters.
        const QString back = QString::fromUtf8(cut);
        EXPECT_TRUE(c.text.startsWith(back));
        EXPECT_EQ(back.toUtf8(), cut) << "cut inside a character";
    }
}

TEST_F(VntTest, ExportWritesOneRecordPerSongInTheCurrentOrder)
{
    const QString empty = scratchFile(QStringLiteral("empty.vnt"));
    ExportVnt(*catalogue, empty);
    EXPECT_EQ(readAll(empty).size(), 0);
    EXPECT_TRUE(QFileInfo::exists(empty));

    add({QStringLiteral("Zappa"), QStringLiteral("Apostrophe"), QStringLiteral("cd1")});
    add({QStringLiteral("ABBA"), QStringLiteral("Waterloo"), QStringLiteral("cd2")});
    add({QStringLiteral("Miles"), QStringLiteral("Kind of Blue"), QStringLiteral("cd3")});
    const QString path = scratchFile(QStringLiteral("out.vnt"));
    // The two orders start with different songs: ABBA is the first artist, while the first title,
    // Apostrophe, belongs to Zappa. The export must therefore follow the table's current order.
    for (auto [column, first] : {std::pair{colArtist, "ABBA"}, std::pair{colTitle, "Zappa"}}) {
        catalogue->SortColumn = column;
        catalogue->ApplySortOrder();
        ExportVnt(*catalogue, path);
        const QByteArray data = readAll(path);
        ASSERT_EQ(data.size(), 3 * VntRecordSize);
        EXPECT_EQ(DecodeVntRecord(data.constData()).artist, QLatin1String(first));
    }
    EXPECT_EQ(busy.captions.last(), QStringLiteral("Exporting Vnt..."));
    EXPECT_EQ(busy.maxima.last(), 3);
    expectScreenRestored();
}

TEST_F(VntTest, WrittenFileReadsBackTheSameSongsNonAsciiIncluded)
{
    const QList<Song> in = {
        {QStringLiteral("Motörhead"), QStringLiteral("Ace of Spades"), QStringLiteral("a")},
        {QStringLiteral("坂本龍一"), QStringLiteral("戦場のメリークリスマス"), QStringLiteral("b")},
        {QStringLiteral("Björk"), QString::fromUtf8("J\xc3\xb3ga \xf0\x9f\x8e\xb5"),
         QStringLiteral("c")},
        {QStringLiteral("Sigur Rós"), QString(50, QChar(u'\u00f0')), QStringLiteral("d")},
    };
    for (const Song& s : in)
        add(s);
    const QString path = scratchFile(QStringLiteral("round.vnt"));
    ExportVnt(*catalogue, path);

    // The import goes into a second, empty catalogue. In the first one the songs are already
    // present and would be skipped.
    TempProgramFolder other;
    Catalogue target(other.path());
    target.CreateMissingFiles();
    target.OpenTables();
    target.StartUpOrder();
    EXPECT_EQ(ImportVnt(target, path, QStringLiteral("friend")), 3 + 1);
    QStringList got;
    target.tMp3->walk([&](const Table::Row& row) {
        got << row.values.at(target.tMp3Artist->index()).toString() + u'|' +
                   row.values.at(target.tMp3Title->index()).toString() + u'|' +
                   row.values.at(target.tMp3Where->index()).toString();
        return true;
    });
    QStringList want;
    // The last title is 50 letters of 2 bytes each, so only 25 of them come back. The expected
    // text goes through the same cut.
    for (const Song& s : in)
        want << s.artist + u'|' + QString::fromUtf8(VntText(s.title, VntTitleArea)) +
                    QStringLiteral("|friend");
    got.sort();
    want.sort();
    EXPECT_EQ(got, want);
}

TEST_F(VntTest, OldLatin1FileAndOversizedLengthBytesReadRight)
{
    // F6 and F3 are ö and ó in Latin-1 but no valid UTF-8 in these places, so the reader has to
    // fall back to the older encoding.
    QByteArray data = record("Bj\xf6rk", "J\xf3ga");
    // Length bytes past their areas: only the area is text; the title's length byte is not.
    QByteArray wide(VntRecordSize, 'q');
    // A length of 255 must be held to 40 for the artist and 50 for the title. Read further, the
    // artist would take in byte 41 and the title after it.
    wide[0] = char(0xff);
    wide.replace(1, 40, QByteArray(40, 'A'));
    wide[41] = char(0xff);
    wide.replace(42, 50, QByteArray(50, 'T'));
    data += wide;
    EXPECT_EQ(ImportVnt(*catalogue, vntFile(data), QStringLiteral("old")), 2);
    EXPECT_EQ(songs(),
              (QStringList{QString(40, u'A') + u'|' + QString(50, u'T') + QStringLiteral("|old"),
                           QStringLiteral("Björk|Jóga|old")}));
}

TEST_F(VntTest, PresentRecordsAreSkippedByCaseBlindPrefixUnderAnyLocation)
{
    add({QStringLiteral("The Beatles"), QStringLiteral("Yesterday Once"), QStringLiteral("cd9")});
    QByteArray data;
    // A record counts as present when its artist and its title are both beginnings of those of one
    // stored song, whatever their case. The reverse does not count: The Beatles Band is longer
    // than The Beatles and is added. Records added earlier in the same run are compared too.
    const struct
    {
        QByteArray artist, title;
        bool added;
    } cases[] = {
        {"the beatles", "yesterday", false},     // prefixes, other case
        {"THE BEAT", "YESTERDAY ONCE", false},   //
        {"The Beatles Band", "Yesterday", true}, // longer than the catalogue's artist
        {"Beatles", "Yesterday", true},          // not a beginning
        {"Abc", "Def", true},                    // new ...
        {"abc", "def", false},                   // ... then present within the same file
        {"Ab", "De", false},                     // a beginning of an earlier record
    };
    for (const auto& c : cases)
        data += record(c.artist, c.title);
    const QString path = vntFile(data);
    EXPECT_EQ(ImportVnt(*catalogue, path, QStringLiteral("mine")), 3);
    QStringList want = {QStringLiteral("Abc|Def|mine"), QStringLiteral("Beatles|Yesterday|mine"),
                        QStringLiteral("The Beatles|Yesterday Once|cd9"),
                        QStringLiteral("The Beatles Band|Yesterday|mine")};
    EXPECT_EQ(songs(), want);
    // Again, under another Location: nothing new.
    EXPECT_EQ(ImportVnt(*catalogue, path, QStringLiteral("other")), 0);
    EXPECT_EQ(songs(), want);
    EXPECT_EQ(busy.captions.last(), QStringLiteral("Importing Vnt..."));
    EXPECT_EQ(busy.maxima.last(), -1);
    expectScreenRestored();
}

TEST_F(VntTest, LocationIsCutToItsFieldAndTheSortOrderComesBack)
{
    catalogue->SortColumn = colSize;
    catalogue->ApplySortOrder();
    // The import may change the table's index while it works, but must leave the one it found.
    const QString before = catalogue->tMp3->indexName();
    EXPECT_EQ(ImportVnt(*catalogue, vntFile(record("A", "B")), QStringLiteral("0123456789XYZ")), 1);
    EXPECT_EQ(songs(), QStringList{QStringLiteral("A|B|0123456789")});
    EXPECT_EQ(catalogue->tMp3->indexName(), before);
    EXPECT_EQ(ImportVnt(*catalogue, vntFile(QByteArray()), QString()), 0);
}

TEST_F(VntTest, FileEndingInsideARecordAddsTheWholeOnesThenFails)
{
    // Three records of 92 bytes and 5 more make 281, so the fourth read comes up short after three
    // songs were added.
    const QString path =
        vntFile(record("One", "1") + record("Two", "2") + record("Three", "3") + "12345");
    EXPECT_THROW(ImportVnt(*catalogue, path, QStringLiteral("x")), IoError);
    expectScreenRestored();
    // Browse means that no half-made record is left open in the table.
    EXPECT_EQ(catalogue->tMp3->state(), DataSetState::Browse);
    // Committed: a fresh look at the table finds them.
    Catalogue again(folder.path());
    again.OpenTables();
    EXPECT_EQ(again.tMp3->recordCount(), 3);
}

TEST_F(VntTest, RefusedPostEndsTheImportAndKeepsWhatWasAdded)
{
    // The third record has an empty artist and its post is refused. The two before it stay, and
    // the fourth is not reached although it is good.
    const QString path = vntFile(record("First", "1") + record("Second", "2") + record("", "3") +
                                 record("Fourth", "4"));
    EXPECT_THROW(ImportVnt(*catalogue, path, QStringLiteral("x")), TableError);
    expectScreenRestored();
    EXPECT_EQ(catalogue->tMp3->state(), DataSetState::Browse);
    EXPECT_EQ(songs(), (QStringList{QStringLiteral("First|1|x"), QStringLiteral("Second|2|x")}));
    Catalogue again(folder.path());
    again.OpenTables();
    EXPECT_EQ(again.tMp3->recordCount(), 2);
}

TEST_F(VntTest, MissingFileIsReportedAndUnwritableTargetToo)
{
    EXPECT_THROW(ImportVnt(*catalogue, scratchFile(QStringLiteral("gone.vnt")), QString()),
                 IoError);
    EXPECT_THROW(ExportVnt(*catalogue, scratchFile(QStringLiteral("no/such/folder.vnt"))), IoError);
    expectScreenRestored();
}

} // namespace
} // namespace vantuna::test
