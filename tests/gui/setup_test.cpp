/*
 * Runs the TSetup1 dialog against a catalogue in a temporary folder and checks the two places its
 * values live: the settings record and the template file. The fixture seeds both before a test
 * body starts; open then builds the dialog and loads it, so a test that needs other start values
 * must call seed or writeTemplates before open. Tests work the controls or call the handlers
 * directly, close with accept or reject, and read the record and file back. Boxes the dialog
 * raises are answered from the scripted prompter, which also keeps what was shown.
 */
#include "catalogue/catalogue.h"
#include "settings/forms/uSetup.h"
#include "testsupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace vantuna {
namespace {

// Records the text each input box starts with, and answers from a script.
class InputRecorder : public Prompter
{
public:
    // Puts itself in front of the prompter in use and keeps the one it replaced, which the
    // destructor puts back. Declare it as a local of the test: it then goes away before the
    // fixture's prompter, to which it holds a plain reference.
    InputRecorder(test::ScriptedPrompter& inner) : m_inner(inner), m_previous(setPrompter(this)) {}
    ~InputRecorder() override { setPrompter(m_previous); }
    MsgButton messageDlg(const QString& m, MsgType t, MsgButtons b) override
    {
        return m_inner.messageDlg(m, t, b);
    }
    void showMessage(const QString& m) override { m_inner.showMessage(m); }
    bool inputQuery(const QString& caption, const QString& prompt, QString& value) override
    {
        // Recorded before the call is passed on, because value is a reference and the answer may
        // overwrite the starting text.
        startedWith << value;
        return m_inner.inputQuery(caption, prompt, value);
    }
    QString openFile(const QString& t, const QString& f, const QString& d) override
    {
        return m_inner.openFile(t, f, d);
    }
    QString saveFile(const QString& t, const QString& f, const QString& e,
                     const QString& d) override
    {
        return m_inner.saveFile(t, f, e, d);
    }
    QString chooseFolder(const QString& t, const QString& d) override
    {
        return m_inner.chooseFolder(t, d);
    }
    void showError(const QString& m) override { m_inner.showError(m); }
    // One entry for each input box, in the order asked; an empty string stands for a box that
    // opened blank.
    QStringList startedWith;

private:
    test::ScriptedPrompter& m_inner;
    Prompter* m_previous;
};

class SetupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The order matters: the files must exist before the tables open, and seed edits a record,
        // so it needs the open table. The templates are written in reverse alphabetical order so
        // that the list's sorting shows in the tests.
        catalogue.CreateMissingFiles();
        catalogue.OpenTables();
        catalogue.StartUpOrder();
        writeTemplates("title - artist\r\nartist - title\r\n");
        seed();
    }
    // A failed ASSERT_TRUE returns from this helper alone, so the calling test still goes on. The
    // file is closed when f goes out of scope, which puts the data on disk before the dialog reads
    // it.
    void writeTemplates(const QByteArray& data)
    {
        QFile f(templatePath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(data);
    }
    // The name is appended with no separator, so folder.path() has to end in one for the file to
    // lie inside the folder.
    QString templatePath() const { return folder.path() + QStringLiteral("template"); }
    QByteArray templateFile() const
    {
        // A file that cannot be opened gives a marker text instead of an empty result, so that
        // tests can tell a missing file from one that was written empty.
        QFile f(templatePath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
    }
    // Puts the record in a known state, also between rounds of one test after an earlier dialog
    // has saved. renT is a position in the sorted template list, counted from 0, and renCT is the
    // number of the checked radio button as text: "3" checks RadioButton3.
    void seed(int renT = 1, const QString& renCT = QStringLiteral("3"))
    {
        Catalogue& c = catalogue;
        c.tSetup->edit();
        c.tSetupLd1->setAsString(QStringLiteral("/music"));
        c.tSetupRenT->setAsInteger(renT);
        c.tSetupRenRC->setAsString(QStringLiteral("_"));
        c.tSetupRenCT->setAsString(renCT);
        c.tSetupAT->setAsBoolean(true);
        c.tSetupAscRB->setAsInteger(1);
        c.tSetupAscST->setAsString(QStringLiteral(";"));
        c.tSetupDecoder->setAsString(QStringLiteral("/opt/l3dec"));
        c.tSetupDecSw->setAsString(QStringLiteral("-sw"));
        c.tSetupHtmlLink->setAsBoolean(true);
        c.tSetupHtmlSt->setAsString(QStringLiteral("http://x/"));
        c.tSetupPrintF->setAsString(QStringLiteral("12"));
        c.tSetup->post();
    }
    // Every field of the settings record, in one text.
    QString record() const
    {
        QStringList out;
        for (int i = 0; i < catalogue.tSetup->fieldCount(); ++i)
            out << catalogue.tSetup->field(i)->asString();
        return out.join(u'|');
    }
    // Replaces the dialog of an earlier call, so a reference from that call dangles once this one
    // returns. FormActivate is called by hand because many tests never show the window and still
    // need its controls loaded.
    TSetup1& open()
    {
        dialog = std::make_unique<TSetup1>(catalogue);
        dialog->FormActivate();
        return *dialog;
    }

    // Members are destroyed in reverse order, and that is needed: the dialog goes before the
    // catalogue it was built on, and the catalogue before the folder that holds its files. The
    // folder must also come first because the catalogue's initializer reads its path.
    test::TempProgramFolder folder;
    test::ScriptedPrompter prompter;
    Catalogue catalogue{folder.path()};
    std::unique_ptr<TSetup1> dialog;
};

TEST_F(SetupTest, LoadsEveryControlAndOkStoresThemBack)
{
    TSetup1& d = open();
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Setup"));
    QStringList tabs;
    for (int i = 0; i < d.PageControl1->count(); ++i)
        tabs << d.PageControl1->tabText(i);
    EXPECT_EQ(tabs, (QStringList{QStringLiteral("Extended Rename"), QStringLiteral("Templates"),
                                 QStringLiteral("L3Dec"), QStringLiteral("Exports"),
                                 QStringLiteral("Print")}));
    EXPECT_EQ(d.PageControl1->currentIndex(), 0);
    // The file has "title - artist" first; the list sorts it second. The seeded position 1 counts
    // in the sorted list, so it picks "title - artist".
    EXPECT_EQ(d.templates(),
              (QStringList{QStringLiteral("artist - title"), QStringLiteral("title - artist")}));
    EXPECT_EQ(d.ComboBox1->count(), 2);
    EXPECT_EQ(d.ChosenTemplateIndex, 1);
    EXPECT_EQ(d.ComboBox1->currentText(), QStringLiteral("title - artist"));
    EXPECT_EQ(d.Edit3->text(), QStringLiteral("_"));
    EXPECT_TRUE(d.RadioButton3->isChecked());
    EXPECT_TRUE(d.CheckBox1->isChecked());
    EXPECT_TRUE(d.DelimitedBy->isChecked());
    EXPECT_EQ(d.MaskEdit1->text(), QStringLiteral(";"));
    EXPECT_EQ(d.Edit5->text(), QStringLiteral("/opt/l3dec"));
    EXPECT_TRUE(d.Edit5->isReadOnly());
    EXPECT_EQ(d.Edit1->text(), QStringLiteral("-sw"));
    EXPECT_TRUE(d.CheckBox2->isChecked());
    EXPECT_EQ(d.Edit2->text(), QStringLiteral("http://x/"));
    EXPECT_EQ(d.Edit4->text(), QStringLiteral("12"));
    // The total is worked out from the loaded text: the columns "1" and "2" together take 60.
    EXPECT_EQ(d.PrintWidthTotal, 60);
    EXPECT_EQ(d.Edit3->maxLength(), 30);
    EXPECT_EQ(d.Edit1->maxLength(), 20);
    EXPECT_EQ(d.Edit2->maxLength(), 255);

    // Saving an untouched dialog must give back the same value in every field, including those
    // with no control here. A control that loads and stores by different rules would show up as a
    // difference.
    const QString before = record();
    d.accept();
    EXPECT_EQ(record(), before);
    // Written back in the list's order.
    EXPECT_EQ(templateFile(), QByteArray("artist - title\r\ntitle - artist\r\n"));
}

TEST_F(SetupTest, OkSavesEveryChangedControl)
{
    TSetup1& d = open();
    // The handler is called directly with the new position, as a pick from the drop-down would do;
    // accept then stores 0 for it.
    d.ComboBox1Change(0);
    d.Edit3->setText(QStringLiteral("#"));
    d.RadioButton1->setChecked(true);
    d.CheckBox1->setChecked(false);
    d.Columnar->setChecked(true);
    d.MaskEdit1->setText(QStringLiteral("|"));
    prompter.files.push_back(QStringLiteral("/usr/local/bin/l3dec"));
    // Picking a program in another folder must not move the process's current folder, since
    // relative paths depend on it.
    const QString current = QDir::currentPath();
    d.SpeedButton1Click();
    EXPECT_EQ(QDir::currentPath(), current);
    d.Edit1->setText(QStringLiteral("-x"));
    d.CheckBox2->setChecked(false);
    d.Edit2->setText(QStringLiteral("ftp://y/"));
    // Clears the seeded "12" first, so the click on colSize leaves "A" alone and not "12A".
    d.Button4Click();
    d.PrintLabelClick(colSize);
    d.accept();

    Catalogue& c = catalogue;
    EXPECT_EQ(c.tSetupRenT->asInteger(), 0);
    EXPECT_EQ(c.tSetupRenRC->asString(), QStringLiteral("#"));
    EXPECT_EQ(c.tSetupRenCT->asString(), QStringLiteral("1"));
    EXPECT_FALSE(c.tSetupAT->asBoolean());
    EXPECT_EQ(c.tSetupAscRB->asInteger(), 0);
    EXPECT_EQ(c.tSetupAscST->asString(), QStringLiteral("|"));
    EXPECT_EQ(c.tSetupDecoder->asString(), QStringLiteral("/usr/local/bin/l3dec"));
    EXPECT_EQ(c.tSetupDecSw->asString(), QStringLiteral("-x"));
    EXPECT_FALSE(c.tSetupHtmlLink->asBoolean());
    EXPECT_EQ(c.tSetupHtmlSt->asString(), QStringLiteral("ftp://y/"));
    EXPECT_EQ(c.tSetupPrintF->asString(), QStringLiteral("A"));
    // No step above touches this field; it guards against a save that resets fields it has no new
    // value for.
    EXPECT_EQ(c.tSetupLd1->asString(), QStringLiteral("/music"));
}

TEST_F(SetupTest, CancelAfterChangesLeavesFileAndRecord)
{
    // Both snapshots are taken before open, so a change made by merely opening the dialog would
    // fail the test as well.
    const QByteArray file = templateFile();
    const QString before = record();
    TSetup1& d = open();
    // Add takes the first text and Modify the second. After the add the list is "artist - title",
    // "new artist title", "title - artist"; row 0 becomes "artist title 2" and row 1, the new
    // entry, is deleted. Add, modify and delete thus all happen in the list before reject has to
    // drop them.
    prompter.inputs = {QStringLiteral("new artist title"), QStringLiteral("artist title 2")};
    d.Button1Click();
    d.ListBox1->setCurrentRow(0);
    d.Button2Click();
    d.ListBox1->setCurrentRow(1);
    d.Button3Click();
    d.Edit3->setText(QStringLiteral("changed"));
    d.RadioButton2->setChecked(true);
    d.CheckBox1->setChecked(false);
    d.Columnar->setChecked(true);
    d.Edit1->setText(QStringLiteral("changed"));
    d.Edit2->setText(QStringLiteral("changed"));
    d.CheckBox2->setChecked(false);
    d.PrintLabelClick(colTime);
    d.ComboBox1Change(0);
    d.reject();
    EXPECT_EQ(templateFile(), file);
    EXPECT_EQ(record(), before);
}

TEST_F(SetupTest, AddAsksAgainWithTheRejectedTextAndModifyGivesUp)
{
    InputRecorder recorder(prompter);
    TSetup1& d = open();
    // "Artist-Name" has no "title" in it, so Add shows the message and asks again, starting from
    // the rejected text. The script is then empty, which counts as cancel and ends the loop with
    // the list unchanged.
    prompter.inputs = {QStringLiteral("Artist-Name")}; // then cancel
    d.Button1Click();
    EXPECT_EQ(recorder.startedWith, (QStringList{QString(), QStringLiteral("Artist-Name")}));
    EXPECT_EQ(prompter.texts(QStringLiteral("message")),
              QStringList{QStringLiteral("Template must include \"Artist\" and \"Title\"")});
    // The first thing shown is the input box itself, recorded as caption, bar and prompt; its
    // prompt uses the same words as the later message.
    EXPECT_EQ(prompter.shown.front().text,
              QStringLiteral("Add Template|Template must include \"Artist\" and \"Title\""));
    EXPECT_EQ(d.ListBox1->count(), 2);

    prompter.inputs = {QStringLiteral("Artist - Title (live)")};
    d.Button1Click();
    // Capitals are accepted in the template, and sorting ignores case: by character code "Artist -
    // Title (live)" would come before "artist - title".
    EXPECT_EQ(d.templates(), (QStringList{QStringLiteral("artist - title"),
                                          QStringLiteral("Artist - Title (live)"),
                                          QStringLiteral("title - artist")}));

    // Modify keeps the entry's place and selection even where its text would sort elsewhere.
    prompter.shown.clear();
    recorder.startedWith.clear();
    d.ListBox1->setCurrentRow(0);
    prompter.inputs = {QStringLiteral("title (artist)")};
    d.Button2Click();
    EXPECT_EQ(recorder.startedWith, QStringList{QStringLiteral("artist - title")});
    EXPECT_EQ(prompter.texts(QStringLiteral("input")),
              QStringList{QStringLiteral("Modify Template|Modify artist - title to:")});
    EXPECT_EQ(d.ListBox1->item(0)->text(), QStringLiteral("title (artist)"));
    EXPECT_EQ(d.ListBox1->currentRow(), 0);

    // Unlike Add, Modify does not ask a second time: one box, one message, and the entry keeps its
    // text. The second scripted answer is there so that a repeated question would get a reply and
    // be counted.
    prompter.shown.clear();
    prompter.inputs = {QStringLiteral("artist only"), QStringLiteral("never asked")};
    d.Button2Click();
    EXPECT_EQ(prompter.texts(QStringLiteral("input")).size(), 1);
    EXPECT_EQ(prompter.texts(QStringLiteral("message")).size(), 1);
    EXPECT_EQ(d.ListBox1->item(0)->text(), QStringLiteral("title (artist)"));

    // Without a selection, Modify and Delete do nothing.
    d.ListBox1->clearSelection();
    prompter.shown.clear();
    d.Button2Click();
    d.Button3Click();
    // clearSelection leaves the current row at 0, so the handlers must go by the selection; going
    // by currentRow would still modify or delete the first entry.
    EXPECT_TRUE(prompter.shown.empty());
    EXPECT_EQ(d.ListBox1->count(), 3);
}

TEST_F(SetupTest, ChosenTemplateIsAPositionBeyondTheListOrTyped)
{
    // Position 7 with two templates names nothing, so the chooser is blank, but the number must
    // survive a save and not be cut to the list's range.
    seed(7);
    TSetup1& d = open();
    EXPECT_EQ(d.ComboBox1->currentText(), QString());
    d.accept();
    EXPECT_EQ(catalogue.tSetupRenT->asInteger(), 7);

    seed(1);
    TSetup1& e = open();
    e.show();
    QTest::keyClicks(e.ComboBox1->lineEdit(), QStringLiteral("x"));
    // Typed text is not a pick from the list, so the position falls to 0. That is also the first
    // template's position, and the record does not tell the two apart.
    EXPECT_EQ(e.ChosenTemplateIndex, 0);
    e.accept();
    EXPECT_EQ(catalogue.tSetupRenT->asInteger(), 0);

    // Adding a template moves what a position names: the chooser follows on re-entry.
    seed(1);
    TSetup1& f = open();
    prompter.inputs = {QStringLiteral("a artist title")};
    // The page has to be left and entered again: setCurrentIndex(0) while page 0 is current would
    // emit no change, and the chooser would not be refilled.
    f.PageControl1->setCurrentIndex(1);
    f.Button1Click();
    f.PageControl1->setCurrentIndex(0);
    EXPECT_EQ(f.ComboBox1->count(), 3);
    // The new entry sorts first, giving "a artist title", "artist - title", "title - artist".
    // Position 1 stays as it is and now names "artist - title" instead of "title - artist".
    EXPECT_EQ(f.ComboBox1->currentText(), QStringLiteral("artist - title"));
}

TEST_F(SetupTest, PrintPickerAndDelimiter)
{
    TSetup1& d = open();
    d.Button4Click();
    EXPECT_EQ(d.Edit4->text(), QString());
    EXPECT_EQ(d.PrintWidthTotal, 0);
    // Seven columns are clicked and five stay, because a column that would take the total past 100
    // is refused. A refusal does not end the picking: colFrequency, "9", still goes in after an
    // earlier column was turned down.
    for (int column : {colTitle, colArtist, colAlbum, colComment, colGenre, colFrequency, colYear})
        d.PrintLabelClick(column);
    EXPECT_EQ(d.Edit4->text(), QStringLiteral("12459"));
    EXPECT_EQ(d.PrintWidthTotal, 100);
    d.Button4Click();
    // Columns may repeat. Each "9" takes 3, so 33 of them make 99, and one more would make 102.
    for (int i = 0; i < 33; ++i)
        d.PrintLabels[colFrequency]->clicked();
    EXPECT_EQ(d.Edit4->text(), QString(33, u'9'));
    EXPECT_EQ(d.PrintWidthTotal, 99);

    d.MaskEdit1->clear();
    EXPECT_EQ(d.MaskEdit1->text(), QStringLiteral(","));
    d.accept();
    // The edit box held 33 characters; the field keeps the first ten.
    EXPECT_EQ(catalogue.tSetupPrintF->asString(), QString(10, u'9'));
}

// The delimiter holds exactly one character: what is typed replaces the one there.
TEST_F(SetupTest, TypingADelimiterReplacesTheOneThere)
{
    // This character lies outside the 16-bit range and takes two QChars, so its QString has size
    // 2. "One character" therefore means one code point, and a length limit of 1 on the box could
    // not hold it.
    const QString clef = QString::fromUcs4(U"\U0001D11E");
    const struct
    {
        Qt::Key place; // where the cursor goes before typing
        QString typed;
        QString shown;
    } cases[] = {
        {Qt::Key_End, QStringLiteral("|"), QStringLiteral("|")},
        {Qt::Key_Home, QStringLiteral(";"), QStringLiteral(";")},
        {Qt::Key_End, QStringLiteral(" "), QStringLiteral(" ")},
        {Qt::Key_Home, QStringLiteral("ab"), QStringLiteral("b")},
        {Qt::Key_End, clef, clef},
        {Qt::Key_End, QStringLiteral("x") + clef, clef},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // The round before saved its own delimiter; seeding again makes every round start from
        // ";".
        seed();
        TSetup1& d = open();
        d.show();
        QApplication::setActiveWindow(&d);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
        // The box has to be on the current page for the mouse click to reach it.
        d.PageControl1->setCurrentWidget(d.TabSheet4);
        QTest::mouseClick(d.MaskEdit1, Qt::LeftButton);
        QTest::keyClick(d.MaskEdit1, c.place);
        // Goes through code points, not QChars, so the clef arrives as one key event and not as
        // two halves.
        for (const char32_t ch : c.typed.toUcs4())
            QTest::sendKeyEvent(QTest::KeyAction::Click, d.MaskEdit1, Qt::Key_unknown,
                                QString::fromUcs4(&ch, 1), Qt::NoModifier);
        EXPECT_EQ(d.MaskEdit1->text(), c.shown);
        QTest::mouseClick(d.BitBtn1, Qt::LeftButton);
        EXPECT_EQ(catalogue.tSetupAscST->asString(), c.shown);
    }
    // Taken away, the character comes back as the comma.
    TSetup1& d = open();
    // There is no seed after the loop, so the box starts with the clef stored by the last case,
    // and one Backspace has to remove both halves of it.
    d.show();
    QTest::keyClick(d.MaskEdit1, Qt::Key_End);
    QTest::keyClick(d.MaskEdit1, Qt::Key_Backspace);
    EXPECT_EQ(d.MaskEdit1->text(), QStringLiteral(","));
}

TEST_F(SetupTest, UnreadableTemplateFileIsReportedAndKept)
{
    // A folder of the same name makes the open fail for any user, where taking away read
    // permission would not stop an administrator's account.
    QFile::remove(templatePath());
    ASSERT_TRUE(QDir().mkdir(templatePath())); // no file can be read there
    TSetup1& d = open();
    ASSERT_EQ(prompter.texts(QStringLiteral("error")).size(), 1);
    EXPECT_EQ(d.ListBox1->count(), 0);
    EXPECT_EQ(d.ComboBox1->currentText(), QString());
    EXPECT_EQ(d.Edit3->text(), QStringLiteral("_"));
    d.Edit3->setText(QStringLiteral("saved"));
    // Saving must still store the record but leave the unread templates alone. An attempt to write
    // to the folder would fail; the error count staying at 1 shows that nothing more was reported.
    d.accept();
    EXPECT_EQ(catalogue.tSetupRenRC->asString(), QStringLiteral("saved"));
    EXPECT_TRUE(QFileInfo(templatePath()).isDir());
    EXPECT_EQ(prompter.texts(QStringLiteral("error")).size(), 1);
}

TEST_F(SetupTest, EmptyTemplateFileGivesAnEmptyListAndIsWrittenEmpty)
{
    writeTemplates("");
    TSetup1& d = open();
    EXPECT_EQ(d.ListBox1->count(), 0);
    EXPECT_EQ(d.ComboBox1->count(), 0);
    EXPECT_EQ(d.ComboBox1->currentText(), QString());
    d.accept();
    // An empty list must write no bytes at all, not even a line end. The marker from templateFile
    // would show up here if the file had been removed instead.
    EXPECT_EQ(templateFile(), QByteArray());
}

TEST_F(SetupTest, EnterSavesAndEscapeCancels)
{
    for (const auto& [key, saved] : {std::pair{Qt::Key_Return, true}, {Qt::Key_Escape, false}}) {
        // Needed for the second round: Return has stored "typed", and without a fresh seed the
        // Escape round would find it there and look like a save.
        seed();
        TSetup1& d = open();
        d.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
        d.Edit3->setFocus();
        d.Edit3->setText(QStringLiteral("typed"));
        QTest::keyClick(d.Edit3, key);
        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(catalogue.tSetupRenRC->asString() == QStringLiteral("typed"), saved) << key;
    }
}

// A start of a template typed into the chooser stays as typed, and Enter saves at once.
TEST_F(SetupTest, EnterInTheTypedChooserSaves)
{
    TSetup1& d = open();
    d.show();
    QApplication::setActiveWindow(&d);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    QLineEdit* edit = d.ComboBox1->lineEdit();
    QTest::mouseClick(edit, Qt::LeftButton);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    // "tit" is the start of "title - artist", so inline completion would turn it into that entry.
    // The text must stay as typed, and the stored position goes from the seeded 1 to 0.
    QTest::keyClicks(edit, QStringLiteral("tit"));
    EXPECT_EQ(edit->text(), QStringLiteral("tit"));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(catalogue.tSetupRenT->asInteger(), 0);
}

// Qt cannot stack tabs in rows; the user must still see all five without scrolling.
TEST_F(SetupTest, EveryPageTabIsInView)
{
    TSetup1& d = open();
    d.show();
    // The tab rectangles are read after the window is laid out at its real size.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    QTabBar* bar = d.PageControl1->tabBar();
    ASSERT_EQ(bar->count(), 5);
    for (int i = 0; i < bar->count(); ++i) {
        const QRect tab = bar->tabRect(i);
        // tabRect is in the bar's own coordinates, so a tab scrolled out or cut off at an edge
        // reaches outside rect().
        EXPECT_TRUE(bar->rect().contains(tab)) << bar->tabText(i).toStdString();
    }
}

} // namespace
} // namespace vantuna
