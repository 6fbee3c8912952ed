#include "platform/widgets/application.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // Form tests never need a screen.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The program's own application object, so that failures reaching the event loop end in
    // the error box as they do in the program.
    vantuna::Application app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vantuna"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
