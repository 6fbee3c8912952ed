#pragma once

#include <QApplication>

#include <functional>

namespace vantuna {

// The application object: a failure that reaches the event loop is shown in the standard error
// box and the program goes on; an abort ends its operation silently.
class Application : public QApplication
{
    Q_OBJECT
public:
    Application(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};

// Runs work; a failure is shown in the standard error box and an abort shows nothing. True when
// the work ended without an exception.
bool reportFailures(const std::function<void()>& work);

// A handler for connect(): its failure reaches the standard error box before control returns
// into Qt.
template <class Handler>
auto guarded(Handler handler)
{
    return [handler = std::move(handler)](auto&&... args) {
        reportFailures([&] { handler(std::forward<decltype(args)>(args)...); });
    };
}

// Centres a window on its screen, the first time it is shown.
void centreOnScreen(QWidget* window);

} // namespace vantuna
