/*
 * Makes ID3v1 tags as raw bytes, puts songs in a temporary folder and runs the main window and its
 * Mp3 Info dialog on them. A test writes its files with copy or put, then calls list to read the
 * folder and select rows, because the rows exist only after that. It then shows a TInfo of its own
 * with open, or goes through the main window's handler with runOpener. The free helpers read files
 * back from disk, so tags are compared byte for byte and not through the dialog's own reading.
 */
#pragma once

// The Mp3 Info dialog's tests: the main window on a folder of small real songs, and the
// helpers that make and read their tags.

#include "app/mp3main.h"
#include "filesizelimit.h"
#include "metadata/forms/uInfo.h"
#include "metadata/genres.h"
#include "metadata/infoselection.h"
#include "metadata/mpegheader.h"
#include "platform/filelisting.h"
#include "platform/shell.h"
#include "platform/widgets/filecontrols.h"
#include "testsupport.h"

#include <QApplication>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace vantuna::test {

// Pads first and cuts second, so the result has exactly width bytes for short, long and empty
// text: "Ab" at width 4 becomes "Ab" and two spaces, "2001x" becomes "2001".
inline QByteArray Field(const QByteArray& text, int width)
{
    return (text + QByteArray(width, ' ')).left(width);
}

// The parts add up to 128 bytes: 3 + 30 + 30 + 30 + 4 + 30 + 1. The title comes before the artist
// here, the other way round from edits(). The default genre 255 is the byte of a tag that names
// none.
inline QByteArray RawTag(const QByteArray& title, const QByteArray& artist = {},
                         const QByteArray& album = {}, const QByteArray& year = {},
                         const QByteArray& comment = {}, std::uint8_t genre = 255)
{
    return "TAG" + Field(title, 30) + Field(artist, 30) + Field(album, 30) + Field(year, 4) +
           Field(comment, 30) + char(genre);
}

inline QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    // A file that does not open fails the test without ending it, and the caller gets an empty
    // array.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

inline QByteArray DataFile(const char* name)
{
    return ReadAll(QStringLiteral(VANTUNA_TEST_DATA "/") + QLatin1String(name));
}

inline bool HasTag(const QByteArray& bytes)
{
    // The size goes first: in a shorter array the position 128 bytes from the end would be
    // negative.
    return bytes.size() >= 128 && bytes.mid(bytes.size() - 128, 3) == "TAG";
}

inline QByteArray TagOf(const QString& path)
{
    const QByteArray bytes = ReadAll(path);
    return HasTag(bytes) ? bytes.right(128) : QByteArray();
}

// Leaves a closing tag out of the hash, so the value is the same before and after a tag is added
// or rewritten, and changes if the bytes ahead of it do.
inline QByteArray AudioHash(const QString& path)
{
    QByteArray bytes = ReadAll(path);
    if (HasTag(bytes))
        bytes.chop(128);
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

template <class T> T* child(QObject* parent, const char* name)
{
    T* found = parent->findChild<T*>(QString::fromLatin1(name));
    EXPECT_TRUE(found) << name;
    return found;
}

// The main window on a folder of small real songs; prompts answered by script.
class InfoDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(music.isValid());
        folder = normalizeFolder(music.path());
        setCdRomOverride(false);
        window = std::make_unique<Tmp3db>();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    void TearDown() override
    {
        window.reset();
        setCdRomOverride(std::nullopt);
        // The fixture's members go only after TearDown, so the current folder is moved away before
        // the music folder is deleted; Windows does not delete a folder that is in use as a
        // current one.
        QDir::setCurrent(m_startFolder);
    }

    Tmp3db& w() { return *window; }
    QString path(const QString& name) const { return joinPath(folder, name); }
    void put(const QString& name, const QByteArray& bytes)
    {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    void copy(const char* data, const QString& name, const QByteArray& tag = {})
    {
        put(name, DataFile(data) + tag);
    }
    // Lists the folder and selects the rows; the first becomes the current item.
    void list(const std::vector<int>& rows, int current = -1)
    {
        w().folderListBox->setDirectory(folder);
        w().fileListBox->Reread();
        FileListBox* box = w().fileListBox;
        QItemSelectionModel* model = box->selectionModel();
        model->clearSelection();
        for (int row : rows)
            model->select(box->model()->index(row, 0), QItemSelectionModel::Select);
        // An explicit current wins, then the first row: rows {0, 1, 2} give 0. With no rows it is
        // -1 and the current item stays as it was.
        const int focus = current >= 0 ? current : rows.empty() ? -1 : rows.front();
        if (focus >= 0)
            model->setCurrentIndex(box->model()->index(focus, 0), QItemSelectionModel::NoUpdate);
    }
    // Shows the dialog and lets its first activation run.
    void open(TInfo& info)
    {
        info.show();
        QElapsedTimer timer;
        timer.start();
        // Waits 5 seconds at most, so a dialog that is never activated fails the assertion below
        // and does not hang the run.
        while (!info.ActivatedOnce && timer.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_TRUE(info.ActivatedOnce);
    }
    // Runs the opener; checks runs on the open dialog, which then closes with OK.
    void runOpener(const std::function<void(TInfo&)>& checks)
    {
        bool ran = false;
        // Whatever the checks do, the dialog goes, so that a failure cannot hang the test.
        QTimer::singleShot(20000, window.get(), [] {
            if (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
        });
        // Queued before infoClick, because the modal dialog runs its own event loop inside that
        // call and the checks have to run from there. If no dialog comes up, ran stays false.
        QTimer::singleShot(0, window.get(), [&] {
            TInfo* info = window->findChild<TInfo*>();
            ASSERT_TRUE(info);
            QElapsedTimer timer;
            timer.start();
            while (!info->ActivatedOnce && timer.elapsed() < 5000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            EXPECT_TRUE(info->isModal());
            checks(*info);
            ran = true;
            QTest::mouseClick(info->okButton, Qt::LeftButton);
        });
        w().infoClick();
        EXPECT_TRUE(ran);
        EXPECT_FALSE(window->findChild<TInfo*>()); // released
    }
    static QStringList edits(const TInfo& info)
    {
        return {info.artistEdit->text(), info.titleEdit->text(),   info.albumEdit->text(),
                info.yearEdit->text(),   info.commentEdit->text(), info.genreBox->currentText()};
    }
    static bool headerShown(const TInfo& info)
    {
        // Asks whether the field would show if the dialog did, so the dialog's own visibility does
        // not matter.
        return info.timeEdit->isVisibleTo(&const_cast<TInfo&>(info));
    }
    static std::vector<bool> writeButtons(const TInfo& info)
    {
        return {info.saveButton->isEnabled(), info.clearButton->isEnabled(),
                info.getNameButton->isEnabled(), info.importButton->isEnabled()};
    }
    HeaderTexts headerOf(const QString& name)
    {
        TSearchRec rec;
        rec.Name = path(name);
        rec.Size = QFile(rec.Name).size();
        TMpegHeaderInfo header;
        EXPECT_TRUE(ReadMpegHeader(rec, header));
        return MpegHeaderTexts(header);
    }

    test::TempProgramFolder program;
    test::ScriptedPrompter prompts;
    QTemporaryDir music;
    QString folder;
    std::unique_ptr<Tmp3db> window;

private:
    // Taken while the fixture is constructed, before SetUp creates the window and list changes the
    // folder.
    QString m_startFolder = QDir::currentPath();
};

} // namespace vantuna::test
