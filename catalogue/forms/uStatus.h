#pragma once

#include "catalogue/forms/showpace.h"
#include "platform/progress.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QBasicTimer>
#include <QPointer>

class QLabel;
class QProgressBar;

namespace vantuna {

// The clips of the busy window's animation.
enum class CommonAVI
{
    aviNone,
    aviFindFile,
    aviCopyFiles,
    aviCopyFile,
    aviDeleteFile
};

// A painted animation. Long runs keep the GUI thread, so it moves where they let it: on
// stepAnimation() and whenever events are processed between items.
class TAnimate : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(bool Active READ active WRITE setActive)
public:
    static constexpr int FrameInterval = 60; // milliseconds

    explicit TAnimate(QWidget* parent = nullptr);

    CommonAVI commonAVI() const { return m_clip; }
    void setCommonAVI(CommonAVI clip);
    bool active() const { return m_active; }
    void setActive(bool active);

    int frame() const { return m_frame; }
    int frameCount() const;
    // Advances by one frame once a frame's time has passed, painted with the next events.
    void stepAnimation();

protected:
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    void advance();

    CommonAVI m_clip = CommonAVI::aviNone;
    bool m_active = false;
    int m_frame = 0;
    QBasicTimer m_timer;
    QElapsedTimer m_sinceFrame;
};

// The busy window of a long operation: caption, animation, a label about the item in work and
// an optional progress bar. It is released when it closes.
class TStatus : public QDialog
{
    Q_OBJECT
public:
    explicit TStatus(QWidget* owner = nullptr);

    QLabel* Label1 = nullptr;
    TAnimate* Animate1 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;

public slots:
    void FormActivate();

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormClose();
    bool m_centred = false;
};

// The busy window in force; null once it has been released.
extern QPointer<TStatus> Status;

// What a long operation does with the busy window, with the closing step in the destructor so
// that it runs however the operation ends.
class BusyWindow final : public Progress
{
public:
    // progressMax < 0 keeps the progress bar hidden.
    BusyWindow(QWidget* owner, const QString& caption, CommonAVI clip, int progressMax = -1);
    ~BusyWindow() override;
    BusyWindow(const BusyWindow&) = delete;
    BusyWindow& operator=(const BusyWindow&) = delete;

    TStatus* window() const { return m_window; }
    // Label1's text: the first of a run is painted at once, later ones as the pace allows.
    void setLabel(const QString& text) override;
    // One item done: the progress bar steps (on screen as the pace allows, and at its maximum),
    // and the window paints.
    void step() override;
    // Lets the window paint and the animation move between items.
    void keepPainting() override;
    // A prompt in the middle of the run stops the animation while it waits; the label and the
    // bar it shows over are up to date.
    void pauseAnimation() override;
    void resumeAnimation() override;

private:
    // Gives the widgets the kept label and bar value, to be painted with the next events.
    void putKept();
    // The same, painted at once: before a prompt and at the end.
    void showKept();

    QPointer<TStatus> m_window;
    ShowPace m_pace;
    QString m_label;
    bool m_labelKept = false; // m_label is not on screen yet
    bool m_labelShown = false;
    int m_barMax = -1; // no bar
    int m_barValue = 0;
};

// Makes openProgress show the busy window, owned by owner.
void installBusyWindow(QWidget* owner);

} // namespace vantuna
