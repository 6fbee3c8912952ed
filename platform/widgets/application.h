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

namespace detail {

// A signal may carry more arguments than the handler takes (clicked(bool)): they are dropped.
// A function template, so that the call without arguments stays dependent: clang checks a
// non-dependent call inside a generic lambda at once, and a generic handler that needs its
// arguments does not compile without them.
template <class Handler, class... Args> void callWithWhatItTakes(Handler& handler, Args&&... args)
{
    if constexpr (std::is_invocable_v<Handler&, Args...>)
        handler(std::forward<Args>(args)...);
    else
        handler();
}

} // namespace detail

// A handler for connect(): its failure reaches the standard error box before control returns
// into Qt.
template <class Handler> auto guarded(Handler handler)
{
    return [handler = std::move(handler)](auto&&... args) mutable {
        reportFailures(
            [&] { detail::callWithWhatItTakes(handler, std::forward<decltype(args)>(args)...); });
    };
}

// A new widget with the design's component name as its object name, for tests and
// accessibility to find it by.
template <class W> W* named(W* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// Centres a window on its screen, the first time it is shown.
void centreOnScreen(QWidget* window);

} // namespace vantuna
