/*
 * Builds what an import test needs and runs an import the way a user would start it. A test writes
 * MP3 files below root, queues answers in prompts and separator, calls importTree or
 * importSelection, and then compares records(), keys() and lastCounts with what it expects. Both
 * import helpers make the start folder current before they build the panel and the importer, and
 * TearDown puts the old current folder back.
 */
#pragma once

// A program folder with an open catalogue, a scratch tree of real MP3 files and scripted
// answers for every question an import asks.

#include "catalogue/catalogue.h"
#include "metadata/mainstate.h"
#include "importrename/folderpanel.h"
#include "importrename/importer.h"
#include "metadata/id3tag.h"
#include "platform/progress.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <deque>
#include <gtest/gtest.h>
#include <map>

namespace vantuna::test {

// Real audio from the test data with an ID3v1 tag of the given texts appended.
inline QByteArray TaggedMp3(const QString& title, const QString& artist, const QString& album,
                            const QString& year, const QString& comment, int genre,
                            const char* source = "lame_cbr128_plain.mp3")
{
    QFile f(QStringLiteral(VANTUNA_TEST_DATA "/") + QLatin1String(source));
    // EXPECT and not ASSERT, as ASSERT needs a function that returns void.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    TTagBuffer tag;
    // Cleared first, so that fields given an empty text hold no leftover bytes.
    ClearTag(tag);
    SetTagText(tag, TagField::Title, title);
    SetTagText(tag, TagField::Artist, artist);
    SetTagText(tag, TagField::Album, album);
    SetTagText(tag, TagField::Year, year);
    SetTagText(tag, TagField::Comment, comment);
    tag.Genre() = std::uint8_t(genre);
    // An ID3v1 tag is the last 128 bytes of a file, so it is appended after the audio.
    return f.readAll() + QByteArray(reinterpret_cast<const char*>(tag.bytes.data()), 128);
}

inline QByteArray PlainMp3()
{
    QFile f(QStringLiteral(VANTUNA_TEST_DATA "/lame_cbr128_plain.mp3"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

// Answers the separator prompt from a script; an empty script is a test failure (abort).
class ScriptedSeparator final : public SeparatorPrompt
{
public:
    std::deque<SeparatorAnswer> answers;
    QStringList asked; // the names shown
    QStringList folders;
    SeparatorAnswer ask(const QString& name, const QString& folder, std::uint8_t) override
    {
        // Recorded before the script is consulted, so an unexpected question is also visible in
        // asked and folders.
        asked << name;
        folders << folder;
        if (answers.empty()) {
            ADD_FAILURE() << "separator prompt not expected for " << name.toStdString();
            return SeparatorAnswer{3};
        }
        SeparatorAnswer a = answers.front();
        answers.pop_front();
        return a;
    }
};

class ImportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Saved before an import moves the current folder.
        startFolder = QDir::currentPath();
        catalogue.CreateMissingFiles();
        catalogue.OpenTables();
        catalogue.StartUpOrder();
        // Links are resolved so that paths built from root match those the system reports for the
        // current folder.
        root = QDir(tree.path()).canonicalPath();
    }
    void TearDown() override
    {
        // Runs before the members are destroyed, so the process has left the scratch tree when it
        // is removed.
        QDir::setCurrent(startFolder);
    }

    QString path(const QString& relative) const { return root + u'/' + relative; }

    void write(const QString& relative, const QByteArray& bytes)
    {
        const QString p = path(relative);
        // Creates the missing folders, so a test can write "a/b/c.mp3" straight away.
        QDir().mkpath(QFileInfo(p).path());
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }

    // The walk over the folder tree below folder (root when empty), as the Import command runs it.
    void importTree(const QString& location, const QString& folder = {})
    {
        const QString start = folder.isEmpty() ? root : path(folder);
        ASSERT_TRUE(QDir::setCurrent(start));
        // The location goes to the front because it is the first question; answers the test queued
        // earlier are used for the later ones.
        prompts.inputs.push_front(location);
        FolderPanel panel(catalogue, start, QStringLiteral("*.mp3"));
        Importer importer(state, catalogue, panel, separator);
        importer.ImportFolderTree();
        lastCounts = importer.counts();
    }

    void importSelection(const QString& location, const QStringList& names,
                         const QString& folder = {})
    {
        const QString start = folder.isEmpty() ? root : path(folder);
        ASSERT_TRUE(QDir::setCurrent(start));
        prompts.inputs.push_front(location);
        FolderPanel panel(catalogue, start, QStringLiteral("*.mp3"));
        // The importer works on the panel's selection, so the names must be selected before it
        // runs.
        panel.select(names);
        Importer importer(state, catalogue, panel, separator);
        importer.ImportSelectedFiles();
        lastCounts = importer.counts();
        selectedAfter = panel.selectedCount();
    }

    using Record = std::map<QString, QString>;
    // Every record by "Title|Artist|Where", its fields by name.
    std::map<QString, Record> records() const
    {
        std::map<QString, Record> out;
        // Reads the database directly and not through tMp3, so the table's cursor stays where the
        // import left it.
        QSqlQuery q(catalogue.tMp3->database());
        EXPECT_TRUE(q.exec(QStringLiteral(
            "SELECT Title, Artist, \"Where\", Path, Genre, Album, Year, Time, Bitrate, Freq, "
            "Comment, Size FROM mp3")));
        // Must keep the order and number of the columns in the SELECT, as values are fetched by
        // position.
        const char* names[] = {"Title", "Artist", "Where",   "Path", "Genre",   "Album",
                               "Year",  "Time",   "Bitrate", "Freq", "Comment", "Size"};
        while (q.next()) {
            Record r;
            for (int i = 0; i < 12; ++i)
                r[QLatin1String(names[i])] = q.value(i).toString();
            // Records that share all three key parts fall together, and the one read last stays.
            out[r["Title"] + u'|' + r["Artist"] + u'|' + r["Where"]] = r;
        }
        return out;
    }
    QStringList keys() const
    {
        // The map is ordered by key, so the list comes out sorted and not in the order of import.
        QStringList k;
        for (const auto& [key, r] : records())
            k << key;
        return k;
    }

    TempProgramFolder folder;
    // Uses folder, so it must be declared after it.
    Catalogue catalogue{folder.path()};
    MainState state;
    ScriptedPrompter prompts;
    ScriptedSeparator separator;
    ProgressRecorder busy;
    QTemporaryDir tree;
    QString root;
    QString startFolder;
    Importer::Counts lastCounts;
    // Stays -1 until importSelection has run, which tells "not run" from "nothing left selected".
    qsizetype selectedAfter = -1;
};

} // namespace vantuna::test
