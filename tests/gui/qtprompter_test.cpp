/*
 * Drives real Qt message and input boxes through a prompter and compares both what the box showed
 * and what the call returned. The prompter's dialog calls block until the box closes, so a test
 * first queues an action with whenDialogShows and only then makes the call. The action runs inside
 * the box's event loop, copies the box's properties into locals of the test and closes it; the
 * comparisons follow once the call has returned. The last test opens no dialog and checks a plain
 * string conversion.
 */
#include "platform/widgets/qtprompter.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace vantuna {
namespace {

// Acts on the modal dialog once it is up, from inside its own event loop.
void whenDialogShows(std::function<void(QWidget*)> act)
{
    // A zero timer fires on the next pass of an event loop, here the one the modal dialog starts,
    // so this has to be called before the blocking call. The callback is captured by copy because
    // this function has long returned when it runs.
    QTimer::singleShot(0, [act] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        act(dialog);
    });
}

TEST(QtPrompter, MessageBoxShowsTheIconTitleAndAskedButtons)
{
    // Each row gives the request in the program's own flags, the Qt icon, title and button set
    // expected for it, the button to click and the answer that click must give. The Confirmation
    // row offers three buttons, clicks Cancel and expects mbCancel.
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
        // Capturing the locals by reference works because messageDlg returns only after the box is
        // closed, so they outlive the action.
        whenDialogShows([&](QWidget* dialog) {
            auto* box = qobject_cast<QMessageBox*>(dialog);
            ASSERT_NE(box, nullptr);
            icon = box->icon();
            title = box->windowTitle();
            text = box->text();
            shown = box->standardButtons();
            // The click ends the dialog, so the properties are read before it.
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
    // Cancel is the expected answer wherever it is offered, even beside No; the plain yes/no box
    // falls back to No.
    const std::pair<MsgButtons, MsgButton> cases[] = {
        {mbYes | mbNo, mbNo}, {mbOK | mbCancel, mbCancel}, {mbYes | mbNo | mbCancel, mbCancel}};
    for (const auto& [buttons, answer] : cases) {
        QtPrompter prompter;
        // No button is clicked here: reject() closes the box, and the prompter has to derive the
        // answer from the buttons it was asked for.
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
        offered = input->textValue();
        input->setTextValue(QStringLiteral("cd 2"));
        input->accept();
    });
    // The variable works in both directions: its "cd 1" is offered in the box, and the accepted
    // text replaces it.
    QString value = QStringLiteral("cd 1");
    EXPECT_TRUE(prompter.inputQuery(QStringLiteral("Location"),
                                    QStringLiteral("Enter Location (eg. cd 1; volume 3; drive D)?"),
                                    value));
    EXPECT_EQ(value, QStringLiteral("cd 2"));
    EXPECT_EQ(caption, QStringLiteral("Location"));
    EXPECT_EQ(label, QStringLiteral("Enter Location (eg. cd 1; volume 3; drive D)?"));
    EXPECT_EQ(offered, QStringLiteral("cd 1"));

    // Text is typed before the rejection, so the second call proves that it is dropped: value
    // still holds the "cd 2" of the first call.
    whenDialogShows([](QWidget* dialog) {
        auto* input = static_cast<QInputDialog*>(dialog);
        input->setTextValue(QStringLiteral("typed"));
        input->reject();
    });
    EXPECT_FALSE(prompter.inputQuery(QStringLiteral("Location"), QStringLiteral("?"), value));
    EXPECT_EQ(value, QStringLiteral("cd 2"));
}

TEST(QtPrompter, FiltersBecomeDialogFilters)
{
    // Names and patterns alternate between bars, and the semicolons inside a pattern become
    // spaces: "Playlist|*.pls;*.m3u" turns into "Playlist (*.pls *.m3u)". A name that already ends
    // in its pattern does not get it twice, and text already in Qt's form passes unchanged.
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
