#pragma once

// What the benchmarks of window commands share: each command's figure without the window and
// through it, side by side, and the checks that both did the same work.

#include <QApplication>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

namespace vantuna::bench {

// Through the window a command may take at most this many times its figure without it.
constexpr double WindowGoal = 1.1;

double secondsOf(const std::function<void()>& work);

void printFiguresHeader();
// One line: both figures in seconds, their ratio against the goal, and what both did (or where
// they differ).
void printFigures(const char* what, double bare, double window, const QString& outcome);

// Whether the two files hold the same bytes.
bool sameBytes(const QString& a, const QString& b);

// Copies the files of folder from into folder to, made when missing (no subfolders).
bool copyFiles(const QString& from, const QString& to);

// Runs act on the next modal dialog of type Dialog once ready(dialog) holds: a dialog that fills
// itself after it shows is acted on when filled.
template <class Dialog>
void whenReady(std::function<bool(Dialog&)> ready, std::function<void(Dialog&)> act)
{
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [ready = std::move(ready), act = std::move(act), poll] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        if (dialog && ready(*dialog)) {
            act(*dialog);
            *poll = nullptr; // breaks the cycle
            return;
        }
        QTimer::singleShot(0, *poll);
    };
    QTimer::singleShot(0, *poll);
}

} // namespace vantuna::bench
