/*
 * Checks QtPrompter against real Qt dialogs, and dialogFilter as a plain text conversion. Its
 * calls block until the dialog is answered, so each test queues an action with whenDialogShows
 * first and then makes the call. The action notes what the dialog shows in local variables,
 * answers it, and the test compares the notes and the returned answer afterwards. The filter test
 * opens no dialog.
 */
#include "platform/widgets/qtprompter.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace vantuna {
namespace {

// Acts on the modal dialog once it is up, from inside its own event loop.
void whenDialogShows(std::function<void(QWidget*)> act)
{
    // A zero timer fires when an event loop next runs, which here is the dialog's own. It fires
    // once and does not retry, so the blocking call must follow directly, and one call is needed
    // for each dialog.
    QTimer::singleShot(0, [act] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        act(dialog);
    });
}

TEST(QtPrompter, MessageBoxShowsTheIconTitleAndAskedButtons)
{
    // Each row gives the request, what the box must show for it, the button to click and the
    // answer expected back. Together the rows use each of the listed message types once.
    const struct
    {
        MsgType type;
        MsgButtons buttons;
        QMessageBox::Icon icon;
        const char* title;
        QMessageBox::StandardButtons shown;
        QMessageBox::StandardButton click;
        MsgButton answer;
    } cases[] = {
        {MsgType::Warning, mbYes | mbNo, QMessageBox::Warning, "Warning",
         QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes, mbYes},
        {MsgType::Error, mbOK, QMessageBox::Critical, "Error", QMessageBox::Ok, QMessageBox::Ok,
         mbOK},
        {MsgType::Information, mbOK, QMessageBox::Information, "Information", QMessageBox::Ok,
         QMessageBox::Ok, mbOK},
        {MsgType::Confirmation, mbYes | mbNo | mbCancel, QMessageBox::Question, "Confirm",
         QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Cancel, mbCancel},
        {MsgType::Custom, mbAbort | mbRetry | mbIgnore, QMessageBox::NoIcon, "Vantuna",
         QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore, QMessageBox::Ignore,
         mbIgnore},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        QtPrompter prompter;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QString title;
        QString text;
        QMessageBox::StandardButtons shown;
        whenDialogShows([&](QWidget* dialog) {
            auto* box = qobject_cast<QMessageBox*>(dialog);
            ASSERT_NE(box, nullptr);
            // Copied out while the box is up, because the comparisons run after messageDlg has
            // returned.
            icon = box->icon();
            title = box->windowTitle();
            text = box->text();
            shown = box->standardButtons();
            box->button(c.click)->click();
        });
        EXPECT_EQ(prompter.messageDlg(QStringLiteral("Delete these file(s)?"), c.type, c.buttons),
                  c.answer);
        EXPECT_EQ(icon, c.icon);
        EXPECT_EQ(title, QLatin1String(c.title));
        EXPECT_EQ(text, QStringLiteral("Delete these file(s)?"));
        EXPECT_EQ(shown, c.shown);
    }
}

TEST(QtPrompter, EscapeAnswersCancelOrNo)
{
    // Cancel wins over no when both are offered: yes, no and cancel together answer mbCancel,
    // while yes and no alone answer mbNo.
    const std::pair<MsgButtons, MsgButton> cases[] = {
        {mbYes | mbNo, mbNo}, {mbOK | mbCancel, mbCancel}, {mbYes | mbNo | mbCancel, mbCancel}};
    for (const auto& [buttons, answer] : cases) {
        QtPrompter prompter;
        // Rejects the box directly instead of sending the Escape key.
        whenDialogShows([](QWidget* dialog) { static_cast<QMessageBox*>(dialog)->reject(); });
        EXPECT_EQ(prompter.messageDlg(QStringLiteral("?"), MsgType::Warning, buttons), answer);
    }
}

TEST(QtPrompter, InputQueryReturnsTheAnswerOrKeepsTheDefault)
{
    QtPrompter prompter;
    QString caption;
    QString label;
    QString offered;
    whenDialogShows([&](QWidget* dialog) {
        auto* input = qobject_cast<QInputDialog*>(dialog);
        ASSERT_NE(input, nullptr);
        caption = input->windowTitle();
        label = input->labelText();
        // Read before the text is replaced, so it holds the default the caller passed in.
        offered = input->textValue();
        input->setTextValue(QStringLiteral("cd 2"));
        input->accept();
    });
    // value works both ways: it goes in as the offered default and comes back as the accepted
    // text.
    QString value = QStringLiteral("cd 1");
    EXPECT_TRUE(prompter.inputQuery(QStringLiteral("Location"),
                                    QStringLiteral("Enter Location (eg. cd 1; volume 3; drive D)?"),
                                    value));
    EXPECT_EQ(value, QStringLiteral("cd 2"));
    EXPECT_EQ(caption, QStringLiteral("Location"));
    EXPECT_EQ(label, QStringLiteral("Enter Location (eg. cd 1; volume 3; drive D)?"));
    EXPECT_EQ(offered, QStringLiteral("cd 1"));

    // Text typed before a cancel must not reach the caller, so value keeps "cd 2" from the first
    // query.
    whenDialogShows([](QWidget* dialog) {
        auto* input = static_cast<QInputDialog*>(dialog);
        input->setTextValue(QStringLiteral("typed"));
        input->reject();
    });
    EXPECT_FALSE(prompter.inputQuery(QStringLiteral("Location"), QStringLiteral("?"), value));
    EXPECT_EQ(value, QStringLiteral("cd 2"));
}

// The input box takes at most 255 characters as typed; a longer default is offered whole.
TEST(QtPrompter, InputQueryTakesAtMost255TypedCharacters)
{
    const QString clef = QString::fromUcs4(U"\U0001D11E"); // one character, two UTF-16 units
    // The limit counts characters, not UTF-16 units: 130 single-unit letters leave room for 125
    // clefs, which makes 255 characters in 380 units. In the second row 250 letters leave room for
    // five more, so "bcdefgh" is cut to "bcdef". The last row types nothing, and its 300
    // characters come back uncut.
    const struct
    {
        const char* what;
        QString offered;
        bool atEnd; // typed after the default rather than over it
        QString typed;
        QString answer;
    } cases[] = {
        {"typed over the selected default", QStringLiteral("song.mp3"), false, QString(300, u'x'),
         QString(255, u'x')},
        {"typed after the default", QString(250, u'a'), true, QStringLiteral("bcdefgh"),
         QString(250, u'a') + QStringLiteral("bcdef")},
        {"characters beyond one unit each", QString(), false,
         QString(130, u'y') + clef.repeated(130), QString(130, u'y') + clef.repeated(125)},
        {"a longer default kept", QString(300, u'z'), false, QString(), QString(300, u'z')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QtPrompter prompter;
        QString selected;
        whenDialogShows([&](QWidget* dialog) {
            auto* edit = dialog->findChild<QLineEdit*>();
            ASSERT_NE(edit, nullptr);
            // Noted before any key is sent, since the first key replaces or drops the selection.
            selected = edit->selectedText();
            // End drops the selection and moves the cursor behind the default; without it the
            // first typed character would replace the whole text.
            if (c.atEnd)
                QTest::keyClick(edit, Qt::Key_End);
            // Goes by code point, so a clef arrives as one key event carrying both of its units.
            // Going by QChar would split it into two halves.
            for (const char32_t ch : c.typed.toUcs4())
                QTest::sendKeyEvent(QTest::KeyAction::Click, edit, Qt::Key_unknown,
                                    QString::fromUcs4(&ch, 1), Qt::NoModifier);
            QTest::keyClick(edit, Qt::Key_Return);
        });
        QString value = c.offered;
        EXPECT_TRUE(
            prompter.inputQuery(QStringLiteral("Rename"), QStringLiteral("Rename to:"), value));
        EXPECT_EQ(value, c.answer);
        // The whole default is selected on opening, even the one of 300 characters.
        EXPECT_EQ(selected, c.offered);
    }
}

TEST(QtPrompter, FiltersBecomeDialogFilters)
{
    // Pairs of name and pattern separated by bars become Qt filters, with semicolons between
    // patterns turned into spaces. A name that already ends in its pattern does not get it twice,
    // and text already in Qt's form or empty passes through unchanged.
    const std::pair<const char*, const char*> cases[] = {
        {"MP3|*.mp3|Playlist|*.pls;*.m3u", "MP3 (*.mp3);;Playlist (*.pls *.m3u)"},
        {"Vnt Files (*.vnt)|*.vnt", "Vnt Files (*.vnt)"},
        {"Text (*.txt);;All (*)", "Text (*.txt);;All (*)"},
        {"", ""},
    };
    for (const auto& [ours, qt] : cases)
        EXPECT_EQ(dialogFilter(QLatin1String(ours)), QLatin1String(qt)) << ours;
}

} // namespace
} // namespace vantuna
