#pragma once

#include <QApplication>

#include <functional>
#include <type_traits>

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
    // A signal may carry more arguments than the handler takes (clicked(bool)): they are dropped.
    return [handler = std::move(handler)](auto&&... args) mutable {
        reportFailures([&] {
            if constexpr (std::is_invocable_v<Handler&, decltype(args)...>)
                handler(std::forward<decltype(args)>(args)...);
            else
                handler();
        });
    };
}

// A new widget with the design's component name as its object name, for tests and
// accessibility to find it by.
template <class W>
W* named(W* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// Centres a window on its screen, the first time it is shown.
void centreOnScreen(QWidget* window);

} // namespace vantuna
