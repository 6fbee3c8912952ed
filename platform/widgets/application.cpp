/*
 * Runs each event delivery inside a wrapper that catches the program's errors and standard
 * exceptions, so one failing handler does not end the event loop.
 */
#include "platform/widgets/application.h"

#include "platform/errors.h"
#include "platform/prompter.h"

namespace vantuna {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

bool Application::notify(QObject* receiver, QEvent* event)
{
    // Stays false when the delivery throws, so the caller sees the event as not handled.
    bool handled = false;
    reportFailures([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}

bool reportFailures(const std::function<void()>& work)
{
    try {
        work();
        return true;
    } catch (const AbortError&) {
    } catch (const Error& error) {
        prompter().showError(error.message());
    } catch (const std::exception& error) {
        prompter().showError(QString::fromLocal8Bit(error.what()));
    }
    return false;
}

} // namespace vantuna
