// The Mp3 Info dialog on one file, and its opener.

#include "info_fixture.h"

namespace vantuna {
namespace {

using namespace test;

// --- One file ----------------------------------------------------------------------------------

TEST_F(InfoDialogTest, ShowsATaggedAnUntaggedAnInvalidAndABlankTaggedFile)
{
    // The names start with a to d so that the list's order matches the cases below, and a row
    // serves as index into both.
    copy("lame_cbr128_plain.mp3", "a tagged.mp3",
         RawTag("Title", "Artist", "Album", "1999", "Comment", 17));
    copy("lame_mpeg2_vbr_xing.mp3", "b untagged.mp3");
    // The x bytes hold no frame header, but the tag behind them is still read and shown. Genre 200
    // names no entry, so the box must stay at -1 with an empty text.
    put("c invalid.mp3", QByteArray(3000, 'x') + RawTag("Only", "Tag", "", "", "", 200));
    copy("lame_vbr_xing.mp3", "d blank.mp3", RawTag(""));

    const struct
    {
        const char* name;
        QStringList edits;
        int genre;
        // Tells whether the file has a tag, which does not depend on the header: the invalid file
        // has a tag and no header, the untagged one a header and no tag. Empty fields do not
        // settle it either, as the blank tag shows.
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
        // Each row gets a new dialog, so each file goes through a first activation; walking from
        // one file to the next is tested separately.
        list({row});
        TInfo info(&w(), w().infoSources());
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
        // The picture and the header fields exclude each other, so exactly one of them shows for
        // each file.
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
    TInfo info(&w(), w().infoSources());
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
    // Asked with isHidden because the dialog is not shown yet; isVisible would be false for every
    // child at this point and prove nothing.
    EXPECT_TRUE(child<QLabel>(&info, "Image1")->isHidden());
    EXPECT_EQ(info.genreBox->count(), 0); // filled at the first activation
    open(info);

    // Typing stops at the field's width; a longer text put in by the program stays and can
    // still be shortened.
    info.artistEdit->clear();
    // Real key events, since the limit holds for typing alone: 35 keys leave 30 letters. The
    // maximum length built into QLineEdit would also cut text set by the program, and the 45
    // letters below must stay whole.
    QTest::keyClicks(info.artistEdit, QString(35, u'a'));
    EXPECT_EQ(info.artistEdit->text(), QString(30, u'a'));
    QTest::keyClicks(info.yearEdit, QStringLiteral("199999"));
    EXPECT_EQ(info.yearEdit->text(), QStringLiteral("1999"));
    info.titleEdit->setText(QString(45, u't'));
    EXPECT_EQ(info.titleEdit->text().size(), 45);
    info.titleEdit->setFocus();
    // Puts the cursor behind the last letter, so that Backspace has one to take. The result, 44,
    // is still over the limit of 30; a check that refused every text that is too long would block
    // this step.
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
        // Tab is sent to whatever really holds the focus, as a user's key would be, so the loop
        // follows the dialog's own chain. It starts at 1 because the artist already has the focus.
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
    // Called directly, as a second activation would do. Filling the box again would double its
    // count, and reading the file again would replace the typed text.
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
    // The row has to stay in the list while its file is gone, so this comes after list.
    ASSERT_TRUE(QFile::remove(path("c.mp3"))); // listed, but gone by now
    TInfo info(&w(), w().infoSources());
    open(info);
    // ShownIndex and the file on show can part company. At index 2 the dialog keeps the file it
    // came from: b.mp3 on the way down, d.mp3 on the way back up. The next click then goes on from
    // the index, not from the file shown.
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
        // Each title is the first letter of the file name in upper case, so "b.mp3" must show "B".
        // This ties the tag fields to the same file as the name panel.
        EXPECT_EQ(info.titleEdit->text(), QString::fromLatin1(s.shown).left(1).toUpper());
        EXPECT_EQ(info.selectedPanel->text(), QStringLiteral("Selected : 1"));
    }
    // Walking moves only the dialog's own index; the main window's selection stays on the row it
    // opened with.
    EXPECT_EQ(w().fileListBox->selectedCount(), 1);
    EXPECT_TRUE(w().fileListBox->isSelected(0));
}

TEST_F(InfoDialogTest, AFileThatCannotBeReadStopsTheDisplayWithTheError)
{
    copy("lame_cbr128_plain.mp3", "a.mp3", RawTag("A"));
    // With 100 bytes the file is shorter than the 128 of a tag.
    put("b short.mp3", QByteArray(100, 'x'));
    list({0});
    TInfo info(&w(), w().infoSources());
    open(info);
    QTest::mouseClick(info.nextButton, Qt::LeftButton);
    ASSERT_EQ(prompts.texts("error").size(), 1);
    EXPECT_TRUE(prompts.texts("error").front().contains(QStringLiteral("b short.mp3")));
    // Name and size are set before the tag is read, so they already belong to the new file while
    // the title is still that of a.mp3.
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
    // Selects nothing and sets no current item, so both come from the clicks below.
    list({});
    FileListBox* box = w().fileListBox;
    // Goes through the list's viewport as a user's click does, because it is the view that decides
    // what a plain click and a Ctrl-click do to the selection and the current item.
    const auto click = [box](int row, Qt::KeyboardModifiers keys) {
        QTest::mouseClick(box->viewport(), Qt::LeftButton, keys,
                          box->visualRect(box->model()->index(row, 0)).center());
    };
    const struct
    {
        const char* what;
        // Played in order. In the second case the click on row 2 selects it, Ctrl on row 0 adds
        // that one, and Ctrl on row 0 again takes it away but leaves it current. Row 2 is then the
        // only one selected, while the dialog must open on row 0, a.mp3.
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
    // The zero bytes behind the song add about 195K, so its size in the indicator cannot be taken
    // for that of a.mp3.
    put("b.mp3", DataFile("lame_vbr_xing.mp3") + QByteArray(200'000, '\0'));
    put("c invalid.mp3", QByteArray(3000, 'x'));
    list({0});
    runOpener([&](TInfo& info) {
        EXPECT_EQ(info.fileNamePanel->text(), QStringLiteral("a.mp3"));
        QTest::mouseClick(info.nextButton, Qt::LeftButton);
    });
    // The dialog opened on a.mp3 and was closed on b.mp3; the main window takes over the file it
    // was closed on.
    EXPECT_EQ(w().selectedTimeIndicator->text(), headerOf(QStringLiteral("b.mp3")).time);
    EXPECT_EQ(w().selectedSizeIndicator->text(),
              FormatThousands(QFile(path("b.mp3")).size() / 1024) + u'K');

    // The file shown last has no frame header: no time rather than another file's.
    runOpener([&](TInfo& info) {
        // Two steps are needed again: the walk in the first dialog did not move the list's current
        // item, so this one starts at a.mp3 as well.
        QTest::mouseClick(info.nextButton, Qt::LeftButton);
        QTest::mouseClick(info.nextButton, Qt::LeftButton);
        EXPECT_EQ(info.fileNamePanel->text(), QStringLiteral("c invalid.mp3"));
    });
    EXPECT_TRUE(w().selectedTimeIndicator->text().isEmpty());
    // Whole kilobytes, rounded down: 3000 / 1024 is 2.9 and shows as 2K. The size is given
    // although the file has no valid header.
    EXPECT_EQ(w().selectedSizeIndicator->text(), QStringLiteral("2K"));
}

TEST_F(InfoDialogTest, OpenerOverASelectionShowsTheTotals)
{
    copy("lame_cbr128_plain.mp3", "a.mp3");
    copy("lame_vbr_xing.mp3", "b.mp3");
    put("c invalid.mp3", QByteArray(3000, 'x'));
    copy("lame_mpeg2_vbr_xing.mp3", "d.mp3", RawTag("Tagged"));
    list({0, 1, 2});
    // Leaves out the invalid file: it counts in "Selected : 3" but adds nothing to the total. The
    // unselected d.mp3 adds nothing either.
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
        // Save is off because there is no single set of fields to write. Clear is on although the
        // invalid file carries no tag, so over a selection it does not depend on finding one.
        EXPECT_EQ(writeButtons(info), std::vector<bool>({false, true, true, true}));
        EXPECT_TRUE(info.invalidPicture->isHidden());
        EXPECT_TRUE(headerShown(info));
        // Layer and tag fields describe one file, so they stay empty; only time and size make
        // sense as totals.
        EXPECT_TRUE(info.layerEdit->text().isEmpty());
        EXPECT_TRUE(edits(info).join(QString()).isEmpty());
    });
    // Dialog and main window show the same text, kept in SelectionTimeText, so the two cannot
    // differ in their rounding.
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
        // 9 GiB for each file. The cast is needed because 9 << 30 does not fit a 32-bit int. The
        // two make 18 x 1,048,576 = 18,874,368K, the text expected below.
        ASSERT_TRUE(f.resize(qint64(9) << 30)); // holes: nothing is written
    }
    list({0, 1});
    // No checks of its own: runOpener closes the dialog with OK, and what counts is what the main
    // window shows afterwards.
    runOpener([](TInfo&) {});
    // A changed label text only posts a request for a new layout. Delivering it now makes the
    // widths measured below those of the panels after they have adapted.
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
        // Queued before the dialog is opened, because the click and the shortcut's action return
        // only after it has closed. Rejecting it ends that wait; if no dialog came up, opened
        // stays false and the check names the way that failed.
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

} // namespace
} // namespace vantuna
