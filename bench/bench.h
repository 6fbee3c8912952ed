#pragma once

#include <QStringList>

#include <vector>

namespace vantuna {
class Catalogue;
}

namespace vantuna::bench {

// Adds n made-up records to the open catalogue, in one transaction (bench_catalogue.cpp).
void fill(Catalogue& catalogue, qint64 n);

struct Command
{
    const char* name;
    const char* usage;
    int (*run)(const QStringList& args);
    bool gui = false; // paints: needs the GUI application (offscreen without a display)
};

// Each bench_*.cpp registers its subcommand with a static Registration.
std::vector<Command>& commands();

struct Registration
{
    explicit Registration(Command c) { commands().push_back(c); }
};

// Puts a copy of file in the program folder in force as its catalogue, in place of the one there,
// before anything opens it. False, with a message, when it cannot.
bool useCatalogueCopy(const QString& file);

// Peak resident memory of this process in MiB.
double peakMemoryMiB();

} // namespace vantuna::bench
