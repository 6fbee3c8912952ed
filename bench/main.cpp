#include "bench.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Vantuna"));
    const QStringList args = QCoreApplication::arguments().mid(1);
    for (const vantuna::bench::Command& c : vantuna::bench::commands())
        if (!args.isEmpty() && args.first() == QLatin1String(c.name))
            return c.run(args.mid(1));
    std::fprintf(stderr, "usage: vantuna-bench COMMAND [ARGS]\ncommands:\n");
    for (const vantuna::bench::Command& c : vantuna::bench::commands())
        std::fprintf(stderr, "  %s %s\n", c.name, c.usage);
    return 2;
}
