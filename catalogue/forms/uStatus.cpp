/*
 * Shows a small window with a painted animation, a label and a progress bar while a long operation
 * holds the GUI thread. BusyWindow drives it: labels and steps are first kept in members and reach
 * the widgets when ShowPace says enough time has passed, so a fast run isn't slowed by painting.
 * The animation moves by its own timer or by stepAnimation, whichever gets the chance. The window
 * deletes itself on closing, so BusyWindow holds it by QPointer and tests that before use.
 */
#include "catalogue/forms/uStatus.h"

#include "platform/widgets/application.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QScreen>

#include <cmath>

namespace vantuna {

QPointer<TStatus> Status;

namespace {

// The back of the folder starts 4 below the top of r and the front 9 below, so a strip of the
// darker back stays visible.
void drawFolder(QPainter& p, const QRectF& r)
{
    p.setPen(QPen(QColor(0x8a, 0x6a, 0x1c), 1));
    p.setBrush(QColor(0xf2, 0xc9, 0x4c));
    p.drawRoundedRect(QRectF(r.left(), r.top() + 4, r.width(), r.height() - 4), 2, 2);
    p.setBrush(QColor(0xf7, 0xdb, 0x7f));
    p.drawRoundedRect(QRectF(r.left(), r.top() + 9, r.width(), r.height() - 9), 2, 2);
}

// The sheet is drawn around the origin, so that it turns about its own middle. Its text lines lie
// at y -4, -1 and 2. The painter's state is restored because the next sheet starts from the same
// coordinates.
void drawSheet(QPainter& p, const QPointF& centre, qreal angle)
{
    p.save();
    p.translate(centre);
    p.rotate(angle);
    p.setPen(QPen(QColor(0x55, 0x55, 0x55), 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(-6, -8, 12, 16));
    p.setPen(QPen(QColor(0x7a, 0x9c, 0xc6), 1));
    for (int y = -4; y <= 4; y += 3)
        p.drawLine(QPointF(-3, y), QPointF(3, y));
    p.restore();
}

void drawBin(QPainter& p, const QRectF& r)
{
    p.setPen(QPen(QColor(0x44, 0x44, 0x44), 1));
    p.setBrush(QColor(0xc8, 0xd0, 0xd8));
    QPainterPath body;
    body.moveTo(r.left() + 2, r.top() + 6);
    body.lineTo(r.right() - 2, r.top() + 6);
    body.lineTo(r.right() - 5, r.bottom());
    body.lineTo(r.left() + 5, r.bottom());
    body.closeSubpath();
    p.drawPath(body);
    p.drawRect(QRectF(r.left(), r.top() + 2, r.width(), 4));
    // The ribs keep clear of the slanting sides: a bin 26 wide gets two, at 9 and 15, since 21 is
    // past the limit of 19.
    for (qreal x = r.left() + 9; x < r.right() - 7; x += 6)
        p.drawLine(QPointF(x, r.top() + 10), QPointF(x, r.bottom() - 4));
}

} // namespace

TAnimate::TAnimate(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Animate1"));
    // Qt clears the background before each paint, which paintEvent relies on: it draws the shapes
    // alone, and the last frame would otherwise show through.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void TAnimate::setCommonAVI(CommonAVI clip)
{
    m_clip = clip;
    // Back to the first frame, as the clips differ in length: frame 18 of a copy clip would lie
    // beyond the 16 of the search.
    m_frame = 0;
    update();
}

// Never 0, because advance and paintEvent divide by it. At 60 ms a frame, 16 frames make a round
// of 960 ms and 20 one of 1200 ms.
int TAnimate::frameCount() const
{
    switch (m_clip) {
    case CommonAVI::aviNone:
        return 1;
    case CommonAVI::aviFindFile:
        return 16;
    case CommonAVI::aviCopyFiles:
    case CommonAVI::aviCopyFile:
    case CommonAVI::aviDeleteFile:
        return 20;
    }
    return 1;
}

void TAnimate::setActive(bool active)
{
    // A repeated call must not restart the timer, or frequent calls could keep it from ever
    // firing.
    if (active == m_active)
        return;
    m_active = active;
    if (active) {
        // stepAnimation reads this clock as soon as the animation is active, so it starts here.
        // The frame number is kept, and a paused clip goes on where it stopped.
        m_sinceFrame.start();
        m_timer.start(FrameInterval, this);
    } else {
        m_timer.stop();
    }
    update();
}

void TAnimate::advance()
{
    m_frame = (m_frame + 1) % frameCount();
    // Restarted for timer frames too, so that stepAnimation doesn't add another right after one.
    m_sinceFrame.restart();
}

void TAnimate::stepAnimation()
{
    // A late call moves one frame, not several: after 200 ms the clip goes on by one and simply
    // runs slower.
    if (!m_active || m_sinceFrame.elapsed() < FrameInterval)
        return;
    advance();
    update();
}

void TAnimate::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_timer.timerId()) {
        QWidget::timerEvent(event);
        return;
    }
    if (m_active) {
        advance();
        update();
    }
}

void TAnimate::paintEvent(QPaintEvent*)
{
    if (m_clip == CommonAVI::aviNone)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The part of the round done, from 0 to just below 1, so that the last frame leads into the
    // first without a repeat.
    const qreal t = qreal(m_frame) / frameCount();
    const qreal h = height();
    switch (m_clip) {
    case CommonAVI::aviNone:
        break;
    case CommonAVI::aviFindFile: {
        // A magnifier circling over a folder, within the strip left of the label.
        drawFolder(p, QRectF(6, h / 2 - 12, 34, 26));
        const qreal angle = t * 2 * M_PI;
        // The lens moves on an ellipse: at a height of 60, frame 4 of 16 is a quarter turn and
        // puts it at (26, 36).
        const QPointF lens(26 + 10 * std::cos(angle), h / 2 - 2 + 8 * std::sin(angle));
        p.setPen(QPen(QColor(0x6b, 0x4a, 0x2b), 4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(lens + QPointF(6, 6), lens + QPointF(13, 13));
        p.setPen(QPen(QColor(0x2f, 0x4f, 0x7f), 2));
        p.setBrush(QColor(0xcf, 0xe3, 0xff, 170));
        p.drawEllipse(lens, 8, 8);
        break;
    }
    case CommonAVI::aviCopyFiles:
    case CommonAVI::aviCopyFile:
    case CommonAVI::aviDeleteFile: {
        const QRectF from(8, h / 2 - 12, 38, 28);
        const QRectF to(width() - 46, h / 2 - 12, 38, 28);
        drawFolder(p, from);
        if (m_clip == CommonAVI::aviDeleteFile)
            drawBin(p, to.adjusted(6, -4, -6, 0));
        else
            drawFolder(p, to);
        const int sheets = m_clip == CommonAVI::aviCopyFiles ? 2 : 1;
        for (int i = 0; i < sheets; ++i) {
            // With two sheets the second is half a round away from the first, so one is in flight
            // while the other lands.
            const qreal s = std::fmod(t + i * 0.5, 1.0);
            const qreal x = from.center().x() + s * (to.center().x() - from.center().x());
            // The sheet flies in an arc and turns once on its way. In a widget of 272 by 60 it
            // starts at (27, 22), is at (136, 4) half way, upside down, and lands at (245, 22).
            const qreal y = from.top() - std::sin(s * M_PI) * (h / 2 - 12) + 4;
            drawSheet(p, QPointF(x, y), s * 360);
        }
        break;
    }
    }
}

TStatus::TStatus(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("Status"));
    // Closing deletes the window, so it has to be created with new.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setWindowTitle(QString());
    setFixedSize(286, 88);

    Animate1 = new TAnimate(this);
    Animate1->setGeometry(8, 8, 272, 60);

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(64, 16, 217, 42);
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setGeometry(0, 88 - 16, 286, 16);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->hide();
}

bool TStatus::event(QEvent* event)
{
    // Caught here for the owner's sake: a run that holds the thread might leave the main window
    // unpainted where another window had covered it.
    if (event->type() == QEvent::WindowActivate)
        FormActivate();
    return QDialog::event(event);
}

void TStatus::FormActivate()
{
    // The owner is the main window.
    if (QWidget* owner = parentWidget())
        owner->repaint();
}

void TStatus::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Centred the first time only; a window the user has moved stays there when it is shown again.
    if (!m_centred) {
        m_centred = true;
        centreOnScreen(this);
    }
}

void TStatus::closeEvent(QCloseEvent* event)
{
    QDialog::closeEvent(event);
    FormClose();
}

void TStatus::FormClose()
{
    // Released once the close has been handled (WA_DeleteOnClose): a new operation creates a
    // new window.
    Animate1->setActive(false);
}

BusyWindow::BusyWindow(QWidget* owner, const QString& caption, CommonAVI clip, int progressMax)
{
    m_window = new TStatus(owner);
    Status = m_window;
    m_window->show();
    m_window->setWindowTitle(caption);
    m_window->Animate1->setCommonAVI(clip);
    m_window->Animate1->setActive(true);
    // A maximum of 0 still shows the bar; Qt then draws it as a busy indicator, and step leaves it
    // alone.
    if (progressMax >= 0) {
        m_window->ProgressBar1->setMinimum(0);
        m_window->ProgressBar1->setMaximum(progressMax);
        m_window->ProgressBar1->setValue(0);
        m_window->ProgressBar1->show();
        m_barMax = progressMax;
    }
    // Shown, activated (which repaints the main window) and painted before the first item.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

BusyWindow::~BusyWindow()
{
    // The window may already be gone, closed by the user or deleted with its owner.
    if (!m_window)
        return;
    showKept();
    m_window->Animate1->setActive(false);
    m_window->close();
}

void BusyWindow::putKept()
{
    // The callers have checked m_window. Restarting the pace here counts forced paints as well, so
    // a paced one doesn't follow at once.
    m_pace.shown();
    if (m_labelKept) {
        m_labelKept = false;
        m_labelShown = true;
        m_window->Label1->setText(m_label);
    }
    QProgressBar* bar = m_window->ProgressBar1;
    if (m_barMax >= 0 && bar->value() != m_barValue) {
        // setValue paints the bar at once; it is painted with the rest instead.
        bar->setUpdatesEnabled(false);
        bar->setValue(m_barValue);
        // Turning updates on again schedules the repaint that was held back.
        bar->setUpdatesEnabled(true);
    }
}

void BusyWindow::showKept()
{
    putKept();
    m_window->repaint();
}

void BusyWindow::setLabel(const QString& text)
{
    if (!m_window)
        return;
    // A newer text replaces one not yet shown: of ten labels set within 33 ms the first is painted
    // and, of the rest, the last one appears when a later step or keepPainting finds the pace due.
    m_label = text;
    m_labelKept = true;
    if (!m_labelShown)
        showKept();
}

void BusyWindow::step()
{
    if (!m_window)
        return;
    // Steps beyond the maximum are ignored, and without a bar the maximum of -1 keeps the value at
    // 0. The full bar is painted at once, as no later step may come to show it.
    if (m_barValue < m_barMax) {
        ++m_barValue;
        if (m_barValue == m_barMax)
            showKept();
    }
    keepPainting();
}

void BusyWindow::keepPainting()
{
    if (!m_window || !m_pace.due())
        return;
    // The label, the bar and the animation's frame change together and are painted in one go,
    // with one flush to the display; clicks and keys wait until the run ends.
    putKept();
    m_window->Animate1->stepAnimation();
    // Timers and queued calls of the GUI thread run in here, between two items of the caller's
    // work, so their handlers must not disturb the run.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void BusyWindow::pauseAnimation()
{
    if (!m_window)
        return;
    showKept();
    m_window->Animate1->setActive(false);
}

void BusyWindow::resumeAnimation()
{
    if (m_window)
        m_window->Animate1->setActive(true);
}

void installBusyWindow(QWidget* owner)
{
    // The factory can outlive the owner; the window then opens without a parent.
    QPointer<QWidget> guardedOwner(owner);
    setProgressFactory([guardedOwner](const QString& caption, BusyClip clip, int max) {
        // Indexed by the value of BusyClip, so the order must follow that enum, and a clip added
        // there needs an entry here.
        static constexpr CommonAVI clips[] = {CommonAVI::aviNone, CommonAVI::aviFindFile,
                                              CommonAVI::aviCopyFiles, CommonAVI::aviCopyFile,
                                              CommonAVI::aviDeleteFile};
        return std::unique_ptr<Progress>(
            new BusyWindow(guardedOwner.data(), caption, clips[int(clip)], max));
    });
}

} // namespace vantuna
