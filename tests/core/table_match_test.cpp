/*
 * Checks that the table's lookups by field values agree with one another, on a small catalogue in
 * a temporary folder. The first case takes locate() as the yardstick for hasMatch(): the same
 * answer, with the cursor left alone. The other two store an empty text and look for it with a
 * null QString, through hasMatch(), locate(), replaceWhereEqual() and deleteWhereEqual(). Each
 * case builds its own catalogue and creates the files before it opens the tables.
 */
#include "catalogue/catalogue.h"
#include "testsupport.h"

#include <gtest/gtest.h>

namespace vantuna::test {
namespace {

// hasMatch answers as locate does, for every option, and leaves the cursor where it was.
TEST(TableHasMatch, AnswersAsLocateWithoutMovingTheCursor)
{
    TempProgramFolder folder;
    Catalogue c(folder.path());
    c.CreateMissingFiles();
    c.OpenTables();
    // Pair deduction turns the literals into const char*, so pairs of different text lengths share
    // one type and fit the braced list.
    for (auto [artist, title] : {std::pair{"The Beatles", "Yesterday"}, std::pair{"ABBA", "SOS"}}) {
        c.tMp3->append();
        c.tMp3Artist->setAsString(QString::fromLatin1(artist));
        c.tMp3Title->setAsString(QString::fromLatin1(title));
        c.tMp3->post();
    }
    const QStringList fields = {QStringLiteral("Artist"), QStringLiteral("Title")};
    // ABBA with Yesterday joins values of two different records, so a lookup that tested the
    // fields separately would show itself here.
    const QList<QVariantList> keys = {
        {QStringLiteral("The Beatles"), QStringLiteral("Yesterday")},
        {QStringLiteral("the beatles"), QStringLiteral("yesterday")},
        {QStringLiteral("The Beat"), QStringLiteral("Yes")},
        {QStringLiteral("the beat"), QStringLiteral("yes")},
        {QString(), QStringLiteral("SO")},
        {QStringLiteral("ABBA"), QStringLiteral("Yesterday")},
        {QStringLiteral("The Beatles Band"), QStringLiteral("Yesterday")},
    };
    for (LocateOptions options : {0u, unsigned(loCaseInsensitive), unsigned(loPartialKey),
                                  unsigned(loCaseInsensitive | loPartialKey)}) {
        for (const QVariantList& key : keys) {
            SCOPED_TRACE(QStringLiteral("%1 %2|%3")
                             .arg(options)
                             .arg(key[0].toString(), key[1].toString())
                             .toStdString());
            // Start each key from the same record, as a successful locate() in the round before
            // has moved the cursor.
            c.tMp3->first();
            const qint64 before = c.tMp3->currentRowId();
            // hasMatch() has to run before locate(), which may rightly change the row id.
            const bool matched = c.tMp3->hasMatch(fields, key, options);
            EXPECT_EQ(c.tMp3->currentRowId(), before);
            EXPECT_EQ(matched, c.tMp3->locate(fields, key, options));
        }
    }
}

// A null string given for a text is the empty text, in every lookup and with every option.
TEST(TableHasMatch, NullTextIsTheEmptyText)
{
    TempProgramFolder folder;
    Catalogue c(folder.path());
    c.CreateMissingFiles();
    c.OpenTables();
    for (auto [title, where] : {std::pair{"Song", ""}, std::pair{"Song", "cd1"}}) {
        c.tMp3->append();
        c.tMp3Artist->setAsString(QStringLiteral("Band"));
        c.tMp3Title->setAsString(QString::fromLatin1(title));
        c.tMp3Where->setAsString(QString::fromLatin1(where));
        c.tMp3->post();
    }
    const QStringList key = {QStringLiteral("Title"), QStringLiteral("Artist"),
                             QStringLiteral("Where")};
    for (LocateOptions options : {0u, unsigned(loCaseInsensitive)}) {
        SCOPED_TRACE(options);
        c.tMp3->last();
        EXPECT_TRUE(c.tMp3->hasMatch(
            key, {QStringLiteral("Song"), QStringLiteral("Band"), QString()}, options));
        ASSERT_TRUE(c.tMp3->locate(key, {QStringLiteral("Song"), QStringLiteral("Band"), QString()},
                                   options));
        // The two records differ only in Where, so this tells which one was found; cd1 would mean
        // that the null was dropped as a condition.
        EXPECT_EQ(c.tMp3Where->asString(), QString());
        EXPECT_TRUE(c.tMp3->hasMatch({QStringLiteral("Where")}, {QString()}, options));
        // Both titles are Song, so a null that acted as a wildcard would match here.
        EXPECT_FALSE(c.tMp3->hasMatch({QStringLiteral("Title")}, {QString()}, options));
    }
}

// A post stores a null text as empty; every lookup that takes a text must find it so, or an
// import would insert a record it already holds and hit the unique key.
TEST(TableEmptyText, NullTextFindsTheEmptyFieldAPostStored)
{
    TempProgramFolder folder;
    Catalogue c(folder.path());
    c.CreateMissingFiles();
    c.OpenTables();
    const auto addRecord = [&c] {
        c.tMp3->append();
        c.tMp3Artist->setAsString(QStringLiteral("ABBA"));
        c.tMp3Title->setAsString(QString());
        c.tMp3->post();
    };
    addRecord();
    const QStringList fields = {QStringLiteral("Artist"), QStringLiteral("Title")};
    const QVariantList key = {QStringLiteral("ABBA"), QString()};
    for (LocateOptions options : {0u, unsigned(loCaseInsensitive)}) {
        SCOPED_TRACE(options);
        EXPECT_TRUE(c.tMp3->hasMatch(fields, key, options));
        EXPECT_TRUE(c.tMp3->locate(fields, key, options));
    }
    // Found by null, the title becomes X; the next call writes a null back over X. The delete then
    // finds the record by null once more, so a replacement stores a null in the same form as a
    // post.
    EXPECT_EQ(c.tMp3->replaceWhereEqual(QStringLiteral("Title"), QString(), QStringLiteral("X")),
              1);
    EXPECT_EQ(c.tMp3->replaceWhereEqual(QStringLiteral("Title"), QStringLiteral("X"), QString()),
              1);
    EXPECT_EQ(c.tMp3->deleteWhereEqual(QStringLiteral("Title"), QString()), 1);
    EXPECT_EQ(c.tMp3->recordCount(), 0);
}

} // namespace
} // namespace vantuna::test
