#include "metadata/forms/uInfo.h"

#include "catalogue/forms/mp3main.h"
#include "filesizelimit.h"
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

namespace vantuna {
namespace {

QByteArray Field(const QByteArray& text, int width)
{
    return (text + QByteArray(width, ' ')).left(width);
}

QByteArray RawTag(const QByteArray& title, const QByteArray& artist = {},
                  const QByteArray& album = {}, const QByteArray& year = {},
                  const QByteArray& comment = {}, std::uint8_t genre = 255)
{
    return "TAG" + Field(title, 30) + Field(artist, 30) + Field(album, 30) + Field(year, 4) +
           Field(comment, 30) + char(genre);
}

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

QByteArray DataFile(const char* name)
{
    return ReadAll(QStringLiteral(VANTUNA_TEST_DATA "/") + QLatin1String(name));
}

bool HasTag(const QByteArray& bytes)
{
    return bytes.size() >= 128 && bytes.mid(bytes.size() - 128, 3) == "TAG";
}

QByteArray TagOf(const QString& path)
{
    const QByteArray bytes = ReadAll(path);
    return HasTag(bytes) ? bytes.right(128) : QByteArray();
}

QByteArray AudioHash(const QString& path)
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
    QString m_startFolder = QDir::currentPath();
};

// --- One file ----------------------------------------------------------------------------------

TEST_F(InfoDialogTest, ShowsATaggedAnUntaggedAnInvalidAndABlankTaggedFile)
{
    copy("lame_cbr128_plain.mp3", "a tagged.mp3",
         RawTag("Title", "Artist", "Album", "1999", "Comment", 17));
    copy("lame_mpeg2_vbr_xing.mp3", "b untagged.mp3");
    put("c invalid.mp3", QByteArray(3000, 'x') + RawTag("Only", "Tag", "", "", "", 200));
    copy("lame_vbr_xing.mp3", "d blank.mp3", RawTag(""));

    const struct
    {
        const char* name;
        QStringList edits;
        int genre;
        bool clear;
        bool header;
    } cases[] = {
        {"a tagged.mp3", {"Artist", "Title", "Album", "1999", "Comment", "Rock"}, 17, true, true},
        {"b untagged.mp3", {"", "", "", "", "", ""}, -1, false, true},
        {"c invalid.mp3", {"Tag", "Only", "", "", "", ""}, -1, true, false},
        {"d blank.mp3", {"", "", "", "", "", ""}, -1, true, true},
    };
    for (int row = 0; row < 4; ++row) {
        const auto& c = cases[row];
        const QString name = QString::fromLatin1(c.name);
        list({row});
        TInfo info(w());
        open(info);
        EXPECT_EQ(info.windowTitle(), QStringLiteral("Mp3 Info"));
        EXPECT_EQ(info.genreBox->count(), GenreCount);
        EXPECT_EQ(info.ShownIndex, row);
        EXPECT_EQ(info.selectedPanel->text(), QStringLiteral("Selected : 1"));
        EXPECT_EQ(info.fileNamePanel->text(), name);
        EXPECT_EQ(info.sizeEdit->text(), BytesText(QFile(path(name)).size()));
        EXPECT_EQ(edits(info), c.edits) << c.name;
        EXPECT_EQ(info.genreBox->currentIndex(), c.genre) << c.name;
        EXPECT_EQ(info.clearButton->isEnabled(), c.clear) << c.name;
        EXPECT_TRUE(info.saveButton->isEnabled() && info.getNameButton->isEnabled() &&
                    info.importButton->isEnabled());
        EXPECT_TRUE(info.previousButton->isEnabled() && info.nextButton->isEnabled());
        EXPECT_EQ(info.invalidPicture->isVisible(), !c.header) << c.name;
        EXPECT_EQ(headerShown(info), c.header) << c.name;
        if (c.header) {
            const HeaderTexts t = headerOf(name);
            EXPECT_EQ(
                QStringList({info.timeEdit->text(), info.layerEdit->text(), info.modeEdit->text(),
                             info.bitrateEdit->text(), info.frequencyEdit->text()}),
                QStringList({t.time, t.layer, t.mode, t.bitrate, t.frequency}));
        } else {
            // The picture lies over the whole group; the fields are empty behind it.
            EXPECT_EQ(info.invalidPicture->parentWidget(), info.bitstreamGroup);
            EXPECT_EQ(info.invalidPicture->geometry(), info.bitstreamGroup->rect());
            EXPECT_TRUE(info.timeEdit->text().isEmpty() && info.frequencyEdit->text().isEmpty());
        }
    }
    EXPECT_TRUE(prompts.shown.empty());
}

TEST_F(InfoDialogTest, ControlsCaptionsLimitsAndTabOrder)
{
    copy("lame_cbr128_plain.mp3", "a.mp3", RawTag("Title")); // tagged: Clear takes the focus too
    list({0});
    TInfo info(w());
    const struct
    {
        const char* name;
        const char* caption;
    } buttons[] = {{"BitBtn1", "Previou&s Mp3"},
                   {"BitBtn2", "Ne&xt Mp3"},
                   {"BitBtn3", "Save"},
                   {"BitBtn5", "Clear"},
                   {"BitBtn4", "Get Name"},
                   {"BitBtn7", "Import"},
                   {"BitBtn6", "OK"}};
    for (const auto& b : buttons)
        EXPECT_EQ(child<QPushButton>(&info, b.name)->text(), QString::fromLatin1(b.caption));
    EXPECT_TRUE(info.okButton->isDefault());
    EXPECT_EQ(child<QGroupBox>(&info, "GroupBox1")->title(), QStringLiteral("ID3 Tag"));
    EXPECT_EQ(child<QGroupBox>(&info, "GroupBox2")->title(), QStringLiteral("MPEG Bitstream Info"));
    EXPECT_EQ(child<QGroupBox>(&info, "GroupBox3")->title(), QStringLiteral("File Size"));
    for (const char* name : {"Edit6", "Edit7", "Edit8", "Edit9", "Edit10", "Edit11"})
        EXPECT_TRUE(child<QLineEdit>(&info, name)->isReadOnly()) << name;
    EXPECT_TRUE(child<QLabel>(&info, "Image1")->isHidden());
    EXPECT_EQ(info.genreBox->count(), 0); // filled at the first activation
    open(info);

    // Typing stops at the field's width; a longer text put in by the program stays and can
    // still be shortened.
    info.artistEdit->clear();
    QTest::keyClicks(info.artistEdit, QString(35, u'a'));
    EXPECT_EQ(info.artistEdit->text(), QString(30, u'a'));
    QTest::keyClicks(info.yearEdit, QStringLiteral("199999"));
    EXPECT_EQ(info.yearEdit->text(), QStringLiteral("1999"));
    info.titleEdit->setText(QString(45, u't'));
    EXPECT_EQ(info.titleEdit->text().size(), 45);
    info.titleEdit->setFocus();
    info.titleEdit->end(false);
    QTest::keyClick(info.titleEdit, Qt::Key_Backspace);
    EXPECT_EQ(info.titleEdit->text().size(), 44);

    const std::vector<QWidget*> order = {
        info.artistEdit,  info.titleEdit,  info.albumEdit,   info.genreBox,      info.yearEdit,
        info.commentEdit, info.saveButton, info.clearButton, info.getNameButton, info.importButton};
    // What Tab does, from the artist on.
    info.activateWindow();
    info.artistEdit->setFocus(Qt::TabFocusReason);
    for (size_t i = 1; i < order.size(); ++i) {
        QWidget* from = QApplication::focusWidget();
        QTest::keyClick(from, Qt::Key_Tab);
        QWidget* now = QApplication::focusWidget();
        // An editable combo box takes the focus in its line edit.
        if (now && now->parentWidget() == order[i] && now != order[i])
            now = order[i];
        EXPECT_EQ(now, order[i]) << order[i - 1]->objectName().toStdString() << " -> "
                                 << (now ? now->metaObject()->className() : "none") << ' '
                                 << (now ? now->objectName().toStdString() : "");
    }

    // Activated again (a message box closed): nothing is added or read again.
    info.artistEdit->setText(QStringLiteral("typed"));
    info.FormActivate();
    EXPECT_EQ(info.genreBox->count(), GenreCount);
    EXPECT_EQ(info.artistEdit->text(), QStringLiteral("typed"));
}

TEST_F(InfoDialogTest, PreviousAndNextWalkEveryItemAndStopAtBothEnds)
{
    copy("lame_cbr128_plain.mp3", "a.mp3", RawTag("A"));
    copy("lame_vbr_xing.mp3", "b.mp3", RawTag("B"));
    copy("lame_mpeg2_vbr_xing.mp3", "c.mp3", RawTag("C"));
    copy("lame_cbr128_plain.mp3", "d.mp3", RawTag("D"));
    list({0});
    ASSERT_TRUE(QFile::remove(path("c.mp3"))); // listed, but gone by now
    TInfo info(w());
    open(info);
    const struct
    {
        QPushButton* button;
        int index;
        const char* shown;
    } steps[] = {
        {info.previousButton, 0, "a.mp3"}, // first: stays, shown again
        {info.nextButton, 1, "b.mp3"},
        {info.nextButton, 2, "b.mp3"}, // c is gone: the index moves, the dialog keeps b
        {info.nextButton, 3, "d.mp3"},
        {info.nextButton, 3, "d.mp3"}, // last: stays
        {info.previousButton, 2, "d.mp3"},
        {info.previousButton, 1, "b.mp3"},
    };
    for (const auto& s : steps) {
        QTest::mouseClick(s.button, Qt::LeftButton);
        EXPECT_EQ(info.ShownIndex, s.index);
        EXPECT_EQ(info.fileNamePanel->text(), QString::fromLatin1(s.shown)) << s.index;
        EXPECT_EQ(info.titleEdit->text(), QString::fromLatin1(s.shown).left(1).toUpper());
        EXPECT_EQ(info.selectedPanel->text(), QStringLiteral("Selected : 1"));
    }
    EXPECT_EQ(w().fileListBox->selectedCount(), 1);
    EXPECT_TRUE(w().fileListBox->isSelected(0));
}

TEST_F(InfoDialogTest, AFileThatCannotBeReadStopsTheDisplayWithTheError)
{
    copy("lame_cbr128_plain.mp3", "a.mp3", RawTag("A"));
    put("b short.mp3", QByteArray(100, 'x'));
    list({0});
    TInfo info(w());
    open(info);
    QTest::mouseClick(info.nextButton, Qt::LeftButton);
    ASSERT_EQ(prompts.texts("error").size(), 1);
    EXPECT_TRUE(prompts.texts("error").front().contains(QStringLiteral("b short.mp3")));
    EXPECT_EQ(info.fileNamePanel->text(), QStringLiteral("b short.mp3"));
    EXPECT_EQ(info.sizeEdit->text(), QStringLiteral("100 bytes"));
    EXPECT_EQ(info.titleEdit->text(), QStringLiteral("A")); // stopped before the tag fields
    EXPECT_TRUE(info.isVisible());
}

// The dialog starts at the list's current item, which Ctrl-click can leave unselected.
TEST_F(InfoDialogTest, StartsAtTheCurrentItemSelectedOrNot)
{
    copy("lame_cbr128_plain.mp3", "a.mp3", RawTag("A"));
    copy("lame_vbr_xing.mp3", "b.mp3", RawTag("B"));
    copy("lame_mpeg2_vbr_xing.mp3", "c.mp3", RawTag("C"));
    list({});
    FileListBox* box = w().fileListBox;
    const auto click = [box](int row, Qt::KeyboardModifiers keys) {
        QTest::mouseClick(box->viewport(), Qt::LeftButton, keys,
                          box->visualRect(box->model()->index(row, 0)).center());
    };
    const struct
    {
        const char* what;
        std::vector<std::pair<int, Qt::KeyboardModifiers>> clicks;
        int selected;
        const char* shown;
    } cases[] = {
        {"current and selected", {{1, Qt::NoModifier}}, 1, "b.mp3"},
        {"current, its selection taken away",
         {{2, Qt::NoModifier}, {0, Qt::ControlModifier}, {0, Qt::ControlModifier}},
         2,
         "a.mp3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& [row, keys] : c.clicks)
            click(row, keys);
        ASSERT_EQ(box->selectedCount(), 1);
        ASSERT_TRUE(box->isSelected(c.selected));
        runOpener([&](TInfo& info) {
            EXPECT_EQ(info.fileNamePanel->text(), QString::fromLatin1(c.shown));
            EXPECT_EQ(info.titleEdit->text(), QString::fromLatin1(c.shown).left(1).toUpper());
            EXPECT_EQ(info.selectedPanel->text(), QStringLiteral("Selected : 1"));
        });
    }
}

// --- The opener --------------------------------------------------------------------------------

TEST_F(InfoDialogTest, OpenerWritesTimeAndSizeOfTheFileShownLast)
{
    copy("lame_cbr128_plain.mp3", "a.mp3");
    put("b.mp3", DataFile("lame_vbr_xing.mp3") + QByteArray(200'000, '\0'));
    put("c invalid.mp3", QByteArray(3000, 'x'));
    list({0});
    runOpener([&](TInfo& info) {
        EXPECT_EQ(info.fileNamePanel->text(), QStringLiteral("a.mp3"));
        QTest::mouseClick(info.nextButton, Qt::LeftButton);
    });
    EXPECT_EQ(w().selectedTimeIndicator->text(), headerOf(QStringLiteral("b.mp3")).time);
    EXPECT_EQ(w().selectedSizeIndicator->text(), FormatThousands(QFile(path("b.mp3")).size() / 1024) + u'K');

    // The file shown last has no frame header: no time rather than another file's.
    runOpener([&](TInfo& info) {
        QTest::mouseClick(info.nextButton, Qt::LeftButton);
        QTest::mouseClick(info.nextButton, Qt::LeftButton);
        EXPECT_EQ(info.fileNamePanel->text(), QStringLiteral("c invalid.mp3"));
    });
    EXPECT_TRUE(w().selectedTimeIndicator->text().isEmpty());
    EXPECT_EQ(w().selectedSizeIndicator->text(), QStringLiteral("2K"));
}

TEST_F(InfoDialogTest, OpenerOverASelectionShowsTheTotals)
{
    copy("lame_cbr128_plain.mp3", "a.mp3");
    copy("lame_vbr_xing.mp3", "b.mp3");
    put("c invalid.mp3", QByteArray(3000, 'x'));
    copy("lame_mpeg2_vbr_xing.mp3", "d.mp3", RawTag("Tagged"));
    list({0, 1, 2});
    const qint64 bytes = QFile(path("a.mp3")).size() + QFile(path("b.mp3")).size();
    runOpener([&](TInfo& info) {
        EXPECT_EQ(info.selectedPanel->text(), QStringLiteral("Selected : 3"));
        EXPECT_EQ(info.fileNamePanel->text(), QStringLiteral("<Selected Files>"));
        EXPECT_EQ(info.sizeEdit->text(), BytesText(bytes));
        EXPECT_EQ(info.timeEdit->text(), w().SelectionTimeText);
        EXPECT_FALSE(w().SelectionTimeText.isEmpty());
        for (QWidget* off : std::initializer_list<QWidget*>{
                 info.previousButton, info.nextButton, info.saveButton, info.artistEdit,
                 info.titleEdit, info.albumEdit, info.yearEdit, info.commentEdit, info.genreBox})
            EXPECT_FALSE(off->isEnabled()) << off->objectName().toStdString();
        EXPECT_EQ(writeButtons(info), std::vector<bool>({false, true, true, true}));
        EXPECT_TRUE(info.invalidPicture->isHidden());
        EXPECT_TRUE(headerShown(info));
        EXPECT_TRUE(info.layerEdit->text().isEmpty());
        EXPECT_TRUE(edits(info).join(QString()).isEmpty());
    });
    EXPECT_EQ(w().selectedTimeIndicator->text(), w().SelectionTimeText);
    EXPECT_EQ(w().selectedSizeIndicator->text(), KilobytesText(bytes));
    EXPECT_EQ(w().SelectionSizeText, KilobytesText(bytes));
}

// Totals of a large selection fit their panels.
TEST_F(InfoDialogTest, TheSelectionPanelsShowTheWholeTotals)
{
#ifdef Q_OS_WIN
    GTEST_SKIP() << "the large files are sparse only where the file system makes them so";
#else
    for (const char* name : {"a.mp3", "b.mp3"}) {
        copy("lame_cbr128_plain.mp3", QLatin1String(name));
        QFile f(path(QLatin1String(name)));
        ASSERT_TRUE(f.resize(qint64(9) << 30)); // holes: nothing is written
    }
    list({0, 1});
    runOpener([](TInfo&) {});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    EXPECT_EQ(w().selectedSizeIndicator->text(), QStringLiteral("18,874,368K"));
    for (QLabel* panel : {w().selectedTimeIndicator, w().selectedSizeIndicator}) {
        SCOPED_TRACE(panel->objectName().toStdString());
        EXPECT_LE(panel->fontMetrics().horizontalAdvance(panel->text()),
                  panel->contentsRect().width());
    }
#endif
}

TEST_F(InfoDialogTest, OpenerIsTheInfoButtonAndCtrlI)
{
    copy("lame_cbr128_plain.mp3", "a.mp3");
    list({0});
    EXPECT_EQ(w().infoEntry->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_I));
    for (int way = 0; way < 2; ++way) {
        bool opened = false;
        QTimer::singleShot(0, window.get(), [&] {
            if (TInfo* info = window->findChild<TInfo*>()) {
                opened = true;
                info->reject();
            }
        });
        if (way == 0)
            w().infoButton->click();
        else
            w().infoEntry->trigger();
        EXPECT_TRUE(opened) << way;
    }
}

// --- The tag buttons on one file -----------------------------------------------------------

TEST_F(InfoDialogTest, SaveWritesTheEditsAndShowsWhatTheFileHolds)
{
    copy("lame_cbr128_plain.mp3", "a.mp3");
    const QByteArray audio = AudioHash(path("a.mp3"));
    const qint64 size = QFile(path("a.mp3")).size();
    list({0});
    TInfo info(w());
    open(info);
    EXPECT_FALSE(info.clearButton->isEnabled());

    info.artistEdit->insert(QString::fromUtf8("  Beyonc\u00e9 \u03a9  ")); // as typed
    info.titleEdit->setText(QString(45, u't')); // as Get Name may leave it
    QTest::keyClicks(info.albumEdit, QStringLiteral("Album"));
    QTest::keyClicks(info.yearEdit, QStringLiteral("2001"));
    QTest::keyClicks(info.commentEdit, QStringLiteral("Note"));
    info.genreBox->setCurrentIndex(84); // the second "Fusion"
    QTest::mouseClick(info.saveButton, Qt::LeftButton);

    EXPECT_EQ(TagOf(path("a.mp3")),
              RawTag(QByteArray(30, 't'), "Beyonc\xe9 ?", "Album", "2001", "Note", 84));
    EXPECT_EQ(QFile(path("a.mp3")).size(), size + 128);
    EXPECT_EQ(AudioHash(path("a.mp3")), audio);
    EXPECT_EQ(prompts.texts("message"), QStringList{"Tag saved successfully"});
    EXPECT_EQ(info.artistEdit->text(), QString::fromUtf8("Beyonc\u00e9 ?").leftJustified(30));
    EXPECT_EQ(info.titleEdit->text(), QString(30, u't'));
    EXPECT_EQ(info.yearEdit->text(), QStringLiteral("2001"));
    EXPECT_EQ(info.genreBox->currentIndex(), 84);
    EXPECT_FALSE(info.clearButton->isEnabled()); // not read again until shown again

    // A typed genre that names no entry writes none, and the box then shows none.
    info.genreBox->setEditText(QStringLiteral("Polka-Rock"));
    QTest::mouseClick(info.saveButton, Qt::LeftButton);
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
    TInfo info(w());
    open(info);
    QLineEdit* edit = info.genreBox->lineEdit();
    QTest::mouseClick(edit, Qt::LeftButton);
    QTest::keyClicks(edit, QStringLiteral("Ro"));
    EXPECT_EQ(edit->text(), QStringLiteral("Ro"));
    QTest::mouseClick(info.saveButton, Qt::LeftButton);
    EXPECT_EQ(TagOf(path("a.mp3")).right(1), QByteArray(1, char(0xFF)));
}

TEST_F(InfoDialogTest, WithNothingShownSaveWritesNoFile)
{
    copy("lame_cbr128_plain.mp3", "a.mp3");
    copy("lame_cbr128_plain.mp3", "other.mp3");
    const QByteArray other = ReadAll(path("other.mp3"));
    list({0});
    ASSERT_TRUE(QFile::remove(path("a.mp3")));          // gone before the dialog opens
    w().CurrentFile.Name = QStringLiteral("other.mp3"); // left from earlier work
    w().CurrentFile.Size = other.size();
    TInfo info(w());
    open(info);
    EXPECT_TRUE(info.fileNamePanel->text().isEmpty());
    EXPECT_TRUE(edits(info).join(QString()).isEmpty());
    info.artistEdit->setText(QStringLiteral("Artist"));
    QTest::mouseClick(info.saveButton, Qt::LeftButton);
    EXPECT_EQ(ReadAll(path("other.mp3")), other);
    EXPECT_TRUE(prompts.shown.empty());
}

TEST_F(InfoDialogTest, SaveThatFailsSaysCouldNotSaveTag)
{
    copy("lame_cbr128_plain.mp3", "a.mp3");
    const QByteArray before = ReadAll(path("a.mp3"));
    list({0});
    TInfo info(w());
    open(info);
    info.artistEdit->setText(QStringLiteral("Artist"));
    {
        test::FileSizeLimit limit(before.size());
        if (!limit.active())
            GTEST_SKIP() << "no file size limit here";
        QTest::mouseClick(info.saveButton, Qt::LeftButton);
    }
    EXPECT_EQ(prompts.texts("message"), QStringList{"Could not save Tag"});
    EXPECT_EQ(ReadAll(path("a.mp3")), before);
}

TEST_F(InfoDialogTest, ClearWritesABlankTagAndShowsTheFileAgain)
{
    copy("lame_cbr128_plain.mp3", "a.mp3", RawTag("Title", "Artist", "Album", "1999", "C", 17));
    const qint64 size = QFile(path("a.mp3")).size();
    list({0});
    TInfo info(w());
    open(info);
    prompts.answers = {mbNo};
    QTest::mouseClick(info.clearButton, Qt::LeftButton);
    EXPECT_EQ(info.artistEdit->text(), QStringLiteral("Artist"));
    EXPECT_EQ(TagOf(path("a.mp3")), RawTag("Title", "Artist", "Album", "1999", "C", 17));

    prompts.answers = {mbYes};
    QTest::mouseClick(info.clearButton, Qt::LeftButton);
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
    TInfo info(w());
    open(info);
    QTest::mouseClick(info.getNameButton, Qt::LeftButton);
    EXPECT_EQ(info.artistEdit->text(), QStringLiteral("One"));
    EXPECT_EQ(info.titleEdit->text(), QStringLiteral("Two"));
    EXPECT_EQ(ReadAll(path("One - Two.mp3")), before); // Save writes, Get Name does not
    EXPECT_EQ(w().templateListBox->count(), 1);

    // No template fits: the artist keeps what it held.
    QTest::mouseClick(info.nextButton, Qt::LeftButton);
    info.artistEdit->setText(QStringLiteral("Kept"));
    QTest::mouseClick(info.getNameButton, Qt::LeftButton);
    EXPECT_EQ(info.artistEdit->text(), QStringLiteral("Kept"));
    EXPECT_EQ(info.titleEdit->text(), QStringLiteral("Solo"));

    // Without the template file the error box tells, and nothing changes.
    ASSERT_TRUE(QFile::remove(program.path() + QStringLiteral("template")));
    info.titleEdit->setText(QStringLiteral("unchanged"));
    QTest::mouseClick(info.getNameButton, Qt::LeftButton);
    EXPECT_EQ(prompts.texts("error").size(), 1);
    EXPECT_EQ(info.titleEdit->text(), QStringLiteral("unchanged"));
}

TEST_F(InfoDialogTest, ImportFillsAlbumYearCommentAndGenreAndRestoresTheFolder)
{
    QTemporaryDir other;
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
    TInfo info(w());
    open(info);
    prompts.files = {source};
    QTest::mouseClick(info.importButton, Qt::LeftButton);
    EXPECT_EQ(edits(info),
              QStringList({"Artist", "Title", "Src Album", "2001", "From source", "Fusion"}));
    EXPECT_EQ(info.genreBox->currentIndex(), 84);
    EXPECT_EQ(normalizeFolder(QDir::currentPath()), folder);
    EXPECT_EQ(w().CurrentFile.Name, QStringLiteral("a.mp3"));
    EXPECT_EQ(ReadAll(path("a.mp3")), before);
    EXPECT_TRUE(prompts.texts("message").isEmpty());

    QTest::mouseClick(info.saveButton, Qt::LeftButton);
    EXPECT_EQ(TagOf(path("a.mp3")),
              RawTag("Title", "Artist", "Src Album", "2001", "From source", 84));
}

// --- The tag buttons over a selection --------------------------------------------------------

TEST_F(InfoDialogTest, TagButtonsOverASelectionWorkOnEverySelectedFile)
{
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
    TInfo info(w());
    open(info);

    prompts.answers = {mbYes};
    QTest::mouseClick(info.getNameButton, Qt::LeftButton);
    EXPECT_EQ(TagOf(path("One - Two.mp3")), RawTag("Two", "One", "Alb", "1990", "C", 17));
    EXPECT_EQ(TagOf(path("Solo.mp3")), RawTag("Solo"));

    prompts.answers = {mbYes};
    prompts.files = {source};
    QTest::mouseClick(info.importButton, Qt::LeftButton);
    EXPECT_EQ(TagOf(path("One - Two.mp3")), RawTag("Two", "One", "Src", "2001", "Src", 84));
    EXPECT_EQ(TagOf(path("Solo.mp3")), RawTag("Solo", "", "Src", "2001", "Src", 84));
    EXPECT_EQ(normalizeFolder(QDir::currentPath()), folder);

    prompts.answers = {mbYes};
    QTest::mouseClick(info.clearButton, Qt::LeftButton);
    EXPECT_EQ(TagOf(path("One - Two.mp3")), RawTag(""));
    EXPECT_EQ(TagOf(path("Solo.mp3")), RawTag(""));

    EXPECT_EQ(ReadAll(path("unselected.mp3")), unselected);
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
        TInfo info(w());
        open(info);
        EXPECT_EQ(writeButtons(info), std::vector<bool>({false, false, false, false}));
        QTest::mouseClick(info.nextButton, Qt::LeftButton);
        EXPECT_EQ(info.fileNamePanel->text(), QStringLiteral("b.mp3"));
        EXPECT_EQ(writeButtons(info), std::vector<bool>({false, false, false, false}));
        EXPECT_TRUE(info.nextButton->isEnabled() && info.artistEdit->isEnabled());
    }
    {
        list({0, 1});
        TInfo info(w());
        open(info);
        EXPECT_EQ(writeButtons(info), std::vector<bool>({false, false, false, false}));
    }
}

// --- Real readers agree --------------------------------------------------------------------

QString Mp3info()
{
    return QStandardPaths::findExecutable(QStringLiteral("mp3info"));
}

TEST_F(InfoDialogTest, Mp3infoReadsWhatSaveWroteAndTheDialogShowsWhatMp3infoWrote)
{
    const QString tool = Mp3info();
    if (tool.isEmpty())
        GTEST_SKIP() << "mp3info is not installed";
    copy("lame_cbr128_plain.mp3", "a.mp3");
    copy("lame_vbr_xing.mp3", "b.mp3");
    list({0});
    TInfo info(w());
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
    QTest::mouseClick(info.nextButton, Qt::LeftButton);
    EXPECT_EQ(info.fileNamePanel->text(), QStringLiteral("b.mp3"));
    EXPECT_EQ(edits(info), QStringList({"Written Artist", "Written Title", "Written Album", "2020",
                                        "Written Comment", "Rock"}));
    EXPECT_EQ(info.genreBox->currentIndex(), 17);
}

} // namespace
} // namespace vantuna
