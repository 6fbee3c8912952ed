/*
 * Runs one benchmark command chosen by the first argument and returns that command's result as the
 * exit code. Without a known command it lists the available ones on stderr and returns 2.
 */
#include "bench.h"

#include <QApplication>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

const vantuna::bench::Command* find(int argc, char** argv)
{
    if (argc < 2)
        return nullptr;
    for (const vantuna::bench::Command& c : vantuna::bench::commands())
        if (std::strcmp(argv[1], c.name) == 0)
            return &c;
    return nullptr;
}

} // namespace

int main(int argc, char** argv)
{
    const vantuna::bench::Command* command = find(argc, argv);
    std::unique_ptr<QCoreApplication> app;
    if (command && command->gui) {
        // QApplication aborts when it finds no usable display, so the platform must be set before
        // the object is constructed.
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM") && !qEnvironmentVariableIsSet("DISPLAY"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    QCoreApplication::setApplicationName(QStringLiteral("Vantuna"));
    // Element 0 is the program, so args begins with the command name and the command receives only
    // what follows it.
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (command)
        return command->run(args.mid(1));
    std::fprintf(stderr, "usage: vantuna-bench COMMAND [ARGS]\ncommands:\n");
    for (const vantuna::bench::Command& c : vantuna::bench::commands())
        std::fprintf(stderr, "  %s %s\n", c.name, c.usage);
    return 2;
}
