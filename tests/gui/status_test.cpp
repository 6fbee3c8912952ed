/*
 * Tests the small progress window TStatus and the guards that drive it, BusyWindow and
 * PausedProgress. BusyWindow opens a window when constructed, passes labels and steps to it, and
 * closes it when destroyed. Labels and steps that come faster than a screen can show are held
 * back, and the tests check that the latest ones still appear at a prompt and at the end. A closed
 * window is deleted later through the event queue, so tests hold it in a QPointer and can read it
 * after the guard is gone, until releaseClosedWindows is called.
 */
#include "catalogue/forms/uStatus.h"

#include "app/mp3main.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

namespace vantuna {
namespace {

// Counts the paints a widget receives.
class PaintCounter : public QObject
{
public:
    // The filter stays on the widget until either object is destroyed, so the counter needs no
    // removal code.
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        // False lets the event go on to the widget; true would swallow the paint and leave the
        // window blank.
        return false;
    }
};

// Delivers the pending deletions of all closed windows. Qt keeps deleteLater events back from a
// plain processEvents outside an event loop, so they have to be sent by type.
void releaseClosedWindows()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(BusyWindow, FormLayout)
{
    QPointer<TStatus> status = new TStatus;
    EXPECT_TRUE(status->windowTitle().isEmpty());
    EXPECT_FALSE(status->isModal());
    EXPECT_TRUE(status->testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_EQ(status->size(), QSize(286, 88));
    EXPECT_EQ(status->minimumSize(), status->maximumSize());
    EXPECT_EQ(status->Label1->geometry(), QRect(64, 16, 217, 42));
    EXPECT_TRUE(status->Label1->wordWrap());
    EXPECT_TRUE(status->Label1->text().isEmpty());
    EXPECT_EQ(status->Animate1->geometry(), QRect(8, 8, 272, 60));
    EXPECT_FALSE(status->Animate1->active());
    EXPECT_EQ(status->ProgressBar1->geometry(), QRect(0, 72, 286, 16));
    EXPECT_EQ(status->ProgressBar1->minimum(), 0);
    EXPECT_EQ(status->ProgressBar1->maximum(), 100);
    // The window is never shown here, so isVisible would be false in any case; isHidden asks about
    // the bar itself.
    EXPECT_TRUE(status->ProgressBar1->isHidden());
    // The window was never closed, so WA_DeleteOnClose does not come into play and the test has to
    // delete it.
    delete status;
}

TEST(BusyWindow, EachOperationGetsAFreshWindowReleasedWhenItEnds)
{
    const struct
    {
        const char* caption;
        CommonAVI clip;
        // Negative means the count is unknown and no bar is shown; 0 is a known count and does
        // show one.
        int items;
    } cases[] = {
        {"Finding Text...", CommonAVI::aviFindFile, -1},
        {"Exporting Vnt...", CommonAVI::aviCopyFile, 3},
        {"Deleting...", CommonAVI::aviDeleteFile, -1},
        {"Importing Files from Cache...", CommonAVI::aviCopyFiles, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        QPointer<TStatus> window;
        {
            BusyWindow busy(nullptr, QString::fromLatin1(c.caption), c.clip, c.items);
            window = busy.window();
            ASSERT_TRUE(window);
            EXPECT_EQ(Status, window);
            EXPECT_TRUE(window->isVisible());
            EXPECT_EQ(window->windowTitle(), QLatin1String(c.caption));
            EXPECT_EQ(window->Animate1->commonAVI(), c.clip);
            EXPECT_TRUE(window->Animate1->property("Active").toBool());
            // A bar only where the number of items is known, and it starts hidden every time.
            EXPECT_EQ(window->ProgressBar1->isVisible(), c.items >= 0);
            if (c.items >= 0) {
                EXPECT_EQ(window->ProgressBar1->maximum(), c.items);
                // Two steps more than there are items: with 3 items the bar gets 5 steps and must
                // stop at 3, and with 0 items it must stay at 0.
                for (int i = 0; i < c.items + 2; ++i)
                    busy.step();
                EXPECT_EQ(window->ProgressBar1->value(), c.items);
            }
            busy.setLabel(QStringLiteral("2 of 3"));
            EXPECT_EQ(window->Label1->text(), QStringLiteral("2 of 3"));
        }
        // The guard's end closes the window but only queues its deletion, so it can still be asked
        // here. After the release both the local pointer and the global Status must be null.
        EXPECT_FALSE(window->isVisible());
        releaseClosedWindows();
        EXPECT_TRUE(window.isNull());
        EXPECT_TRUE(Status.isNull());
    }
}

// A run over many items as the Info dialog's scan drives the window, one label and one step per
// item, far faster than a screen can show them.
TEST(BusyWindow, AFastRunPaintsAtTheScreensPaceAndShowsWhereItIs)
{
    constexpr int items = 20000;
    const auto label = [](int i) { return QStringLiteral("%1 out of %2   ").arg(i).arg(items); };
    QPointer<TStatus> window;
    {
        BusyWindow busy(nullptr, QStringLiteral("Reading Mp3's..."), CommonAVI::aviFindFile, items);
        window = busy.window();
        QLabel* text = window->Label1;
        QProgressBar* bar = window->ProgressBar1;
        PaintCounter labelPaints(text);
        QSignalSpy barMoves(bar, &QProgressBar::valueChanged);
        const auto run = [&](int from, int to) {
            for (int i = from; i <= to; ++i) {
                busy.setLabel(label(i));
                busy.step();
            }
        };

        // No events are processed between the call and the check, so setLabel itself has to paint
        // the first label.
        busy.setLabel(label(1));
        EXPECT_EQ(text->text(), label(1));
        EXPECT_GE(labelPaints.paints, 1) << "the first label waits";
        busy.step();
        run(2, items / 2);
        {
            // Constructing the pause must bring out whatever label and steps were held back: after
            // 10000 items the window shows exactly 10000, not the last value that happened to be
            // painted.
            PausedProgress prompt(busy);
            EXPECT_EQ(text->text(), label(items / 2)) << "a prompt over a stale label";
            EXPECT_EQ(bar->value(), items / 2);
        }
        run(items / 2 + 1, items);
        // 20000 labels may cause at most 60 paints, so on average more than 333 labels share one.
        EXPECT_LE(labelPaints.paints, 60);
        EXPECT_LE(barMoves.count(), 60);
        // The guard is still alive here, so the last step must show without waiting for the close.
        EXPECT_EQ(bar->value(), items);
    }
    ASSERT_TRUE(window);
    EXPECT_EQ(window->Label1->text(), label(items)) << "closed on a stale label";
    releaseClosedWindows();
}

// A folder walk names its folder once and then only lets the window paint, file by file.
TEST(BusyWindow, AKeptLabelShowsWhileTheRunOnlyPaintsAndWhenItEnds)
{
    QPointer<TStatus> window;
    {
        BusyWindow busy(nullptr, QStringLiteral("Finding and Importing Files..."),
                        CommonAVI::aviFindFile);
        window = busy.window();
        busy.setLabel(QStringLiteral("Music"));
        // Comes right after the first label, inside the same interval, so it may be held back.
        // Once the sleep has outlasted the interval, keepPainting has to show it without a new
        // setLabel call.
        busy.setLabel(QStringLiteral("Jazz"));
        QThread::msleep(ShowPace::Interval + 10);
        busy.keepPainting();
        EXPECT_EQ(window->Label1->text(), QStringLiteral("Jazz"));
        // Follows a fresh paint at once, so it is left to the guard's destructor to show it.
        busy.setLabel(QStringLiteral("Blues"));
    }
    ASSERT_TRUE(window);
    EXPECT_EQ(window->Label1->text(), QStringLiteral("Blues")) << "closed on a stale label";
    releaseClosedWindows();
}

TEST(BusyWindow, ClosedByTheUserMidRunTheGuardCarriesOn)
{
    BusyWindow busy(nullptr, QStringLiteral("Importing Files..."), CommonAVI::aviCopyFiles, 5);
    // Closing and releasing deletes the window while the guard still lives. The calls below, and
    // the destructor after them, must then do nothing; the test passes by getting through them.
    busy.window()->close();
    releaseClosedWindows();
    EXPECT_EQ(busy.window(), nullptr);
    busy.step();
    busy.setLabel(QStringLiteral("next"));
    busy.pauseAnimation();
    busy.resumeAnimation();
}

TEST(BusyWindow, AnimationMovesBetweenItemsAndStopsForPrompts)
{
    BusyWindow busy(nullptr, QStringLiteral("Finding and Importing Files..."),
                    CommonAVI::aviFindFile);
    TAnimate* animation = busy.window()->Animate1;

    // Through stepAnimation alone, as a run that processes no events would call it.
    int frame = animation->frame();
    // The sleep is a little longer than one frame, so that a new frame is due when stepAnimation
    // is called.
    QThread::msleep(TAnimate::FrameInterval + 10);
    animation->stepAnimation();
    EXPECT_NE(animation->frame(), frame);

    // Through the events a run processes between items.
    frame = animation->frame();
    QThread::msleep(TAnimate::FrameInterval + 10);
    busy.keepPainting();
    QTest::qWait(TAnimate::FrameInterval * 2);
    EXPECT_NE(animation->frame(), frame);

    // A prompt stops it while it waits.
    busy.pauseAnimation();
    EXPECT_FALSE(animation->active());
    frame = animation->frame();
    QThread::msleep(TAnimate::FrameInterval + 10);
    // Tries both ways a frame can advance, the direct call and the event loop, since a pause has
    // to stop the two of them.
    animation->stepAnimation();
    QTest::qWait(TAnimate::FrameInterval * 2);
    EXPECT_EQ(animation->frame(), frame);
    busy.resumeAnimation();
    EXPECT_TRUE(animation->active());
    QThread::msleep(TAnimate::FrameInterval + 10);
    animation->stepAnimation();
    EXPECT_NE(animation->frame(), frame);
}

TEST(BusyWindow, ActivationRepaintsTheMainWindowAtOnce)
{
    test::TempProgramFolder folder;
    test::ScriptedPrompter prompter;
    const QString startFolder = QDir::currentPath();
    {
        Tmp3db main;
        main.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
        // Uses up the paints left over from showing the window, so the counter starts with none
        // pending.
        QCoreApplication::processEvents();
        PaintCounter counter(&main);

        TStatus status(&main);
        // This window is on the stack; deletion on close would try to free memory that was never
        // allocated with new.
        status.setAttribute(Qt::WA_DeleteOnClose, false);
        QEvent activate(QEvent::WindowActivate);
        QCoreApplication::sendEvent(&status, &activate);
        // sendEvent returns after the handler has run, and no events are processed since. The
        // paint must therefore happen inside the handler; a queued update would leave the count at
        // 0.
        EXPECT_GT(counter.paints, 0);
    }
    // The inner scope has destroyed the main window by now, so a change it made to the current
    // folder is undone before the temporary folder goes away.
    QDir::setCurrent(startFolder);
}

} // namespace
} // namespace vantuna
