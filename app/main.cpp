/*
 * Sets up the application, the prompter and the shell opener before building the main window, then
 * runs the event loop.
 */
#include "app/mp3main.h"
#include "platform/prompter.h"
#include "platform/widgets/application.h"
#include "platform/widgets/qtprompter.h"
#include "platform/widgets/shellopener.h"

int main(int argc, char** argv)
{
    vantuna::Application app(argc, argv);
    // No organization name: the program folder is <data home>/Vantuna.
    QApplication::setApplicationName(QStringLiteral("Vantuna"));

    vantuna::QtPrompter prompter;
    vantuna::setPrompter(&prompter);
    vantuna::installDesktopShellOpener();

    vantuna::Tmp3db window;
    window.show();
    const int result = QApplication::exec();
    // Cleared before the local prompter it points to is destroyed.
    vantuna::setPrompter(nullptr);
    return result;
}
