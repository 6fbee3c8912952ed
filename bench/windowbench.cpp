/*
 * Builds and shows the main window with its prompts answered by the bench, then drives it by
 * clicks, each followed by a run of the pending events. An event filter on the application hands
 * each top-level window shown to the registered acts, and acts registered in beforeWindow also
 * catch the dialogs of the start-up.
 */
#include "windowbench.h"

#include "app/mp3main.h"
#include "platform/widgets/filecontrols.h"

#include <QElapsedTimer>
#include <QPushButton>

#include <vector>

namespace vantuna::bench {

// Sees every top-level window shown and hands it, once its show has been handled, to the acts.
class WindowBench::ShowWatch final : public QObject
{
public:
    ShowWatch() { QCoreApplication::instance()->installEventFilter(this); }
    ~ShowWatch() override { QCoreApplication::instance()->removeEventFilter(this); }

    std::vector<std::function<bool(QWidget&)>> acts;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show || !watched->isWidgetType())
            return false;
        auto* shown = static_cast<QWidget*>(watched);
        if (!shown->isWindow())
            return false;
        // Posted, so that a modal dialog is acted on inside its exec(), where closing it ends
        // the exec().
        QTimer::singleShot(0, shown, [this, shown] {
            // Acts are tried in the order they were registered, and the first to return true
            // claims the window. With shown as the timer's context, a window destroyed before its
            // turn is skipped.
            for (const auto& act : acts)
                if (act(*shown))
                    return;
        });
        return false;
    }
};

WindowBench::WindowBench() : WindowBench([](WindowBench&) {}) {}

WindowBench::WindowBench(const std::function<void(WindowBench&)>& beforeWindow)
{
    m_prompts.echo = false;
    beforeWindow(*this);
    m_window = std::make_unique<Tmp3db>();
    m_window->show();
    QCoreApplication::processEvents();
}

void WindowBench::watchShown(std::function<bool(QWidget&)> act)
{
    if (!m_watch)
        m_watch = std::make_unique<ShowWatch>();
    m_watch->acts.push_back(std::move(act));
}

WindowBench::~WindowBench()
{
    // The window goes first and its last events are handled while the watch and the prompter still
    // stand.
    m_window.reset();
    QCoreApplication::processEvents();
    m_watch.reset();
}

void WindowBench::openFolder(const QString& folder)
{
    m_window->folderListBox->setDirectory(folder);
    QCoreApplication::processEvents();
}

void WindowBench::selectAll()
{
    m_window->selectAllButton->click();
    QCoreApplication::processEvents();
}

double WindowBench::timeClick(const std::function<void()>& click)
{
    QElapsedTimer timer;
    timer.start();
    click();
    // Part of the timed span: repaints and reloads that the click only queued are counted here.
    QCoreApplication::processEvents();
    return double(timer.nsecsElapsed()) / 1e9;
}

} // namespace vantuna::bench
