#pragma once

// The main window of the program, built and shown on the offscreen platform with its file panel
// and grid, for the benchmarks of the commands a user starts from it: what they measure is
// what a click gets, the views' work and the busy window included.

#include "benchprompter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>

namespace vantuna {
class Tmp3db;
}

namespace vantuna::bench {

class WindowBench
{
public:
    // The window opens on the catalogue of the program folder in force (XDG_DATA_HOME), as the
    // program does at start.
    WindowBench();
    // beforeWindow runs before the window is built: what it asks to be answered (whenShown,
    // whenEachShown) is answered in the start-up too, as the upgrade dialog is.
    explicit WindowBench(const std::function<void(WindowBench&)>& beforeWindow);
    ~WindowBench();
    WindowBench(const WindowBench&) = delete;
    WindowBench& operator=(const WindowBench&) = delete;

    Tmp3db& window() { return *m_window; }
    BenchPrompter& prompts() { return m_prompts; }

    // Shows folder in the file panel, as opening it in the folder list does.
    void openFolder(const QString& folder);
    // Selects every file of the file list, as Select All does.
    void selectAll();

    // Runs act on the next modal dialog of type Dialog once its exec() shows it (a dialog of
    // another type in between is left alone).
    template <class Dialog> void whenShown(std::function<void(Dialog&)> act)
    {
        auto poll = std::make_shared<std::function<void()>>();
        *poll = [act = std::move(act), poll] {
            if (auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget())) {
                act(*dialog);
                *poll = nullptr; // breaks the cycle
                return;
            }
            QTimer::singleShot(0, *poll);
        };
        QTimer::singleShot(0, *poll);
    }

    // Runs act on every dialog of type Dialog once it shows, modal or not, for as long as the
    // bench lives; act runs from the dialog's own event loop, so it may close it.
    template <class Dialog> void whenEachShown(std::function<void(Dialog&)> act)
    {
        watchShown([act = std::move(act)](QWidget& shown) {
            auto* dialog = qobject_cast<Dialog*>(&shown);
            if (dialog)
                act(*dialog);
            return dialog != nullptr;
        });
    }

    // Seconds from the click to the window painted again: click runs the handler, then what it
    // left for the event loop (the views' reload, the repaint) is handled.
    double timeClick(const std::function<void()>& click);

private:
    class ShowWatch;
    void watchShown(std::function<bool(QWidget&)> act);

    BenchPrompter m_prompts;
    std::unique_ptr<ShowWatch> m_watch;
    std::unique_ptr<Tmp3db> m_window;
};

} // namespace vantuna::bench
