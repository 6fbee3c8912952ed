// vantuna-bench makecatalogue N FILE: a catalogue of N made-up records written to FILE, for the
// benchmarks that start from a large catalogue (import --catalogue FILE).

#include "bench.h"

#include "catalogue/catalogue.h"
#include "platform/programfolder.h"
#include "platform/table.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace vantuna::bench {
namespace {

int run(const QStringList& args)
{
    if (args.size() != 2 || args.at(0).toLongLong() <= 0) {
        std::fprintf(stderr, "usage: makecatalogue N FILE\n");
        return 2;
    }
    const qint64 n = args.at(0).toLongLong();
    const QString file = args.at(1);
    QTemporaryDir scratch;
    qputenv("XDG_DATA_HOME", QFile::encodeName(scratch.path()));
    QElapsedTimer timer;
    timer.start();
    QString made;
    {
        Catalogue catalogue(ProgramFolder());
        catalogue.CreateMissingFiles();
        catalogue.OpenTables();
        fill(catalogue, n);
        catalogue.tMp3->flushBuffers();
        made = catalogue.tMp3->filePath();
        if (catalogue.tMp3->recordCount() != n) {
            std::fprintf(stderr, "only %lld of %lld records were stored\n",
                         catalogue.tMp3->recordCount(), n);
            return 1;
        }
    }
    // The tables are closed: the file holds every page, with no log beside it.
    QFile::remove(file);
    if (!QFile::copy(made, file)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
        return 1;
    }
    std::printf("catalogue of %lld records in %s, made in %.1f s\n", n, qPrintable(file),
                double(timer.nsecsElapsed()) / 1e9);
    return 0;
}

const Registration registration({"makecatalogue", "N FILE", run});

} // namespace
} // namespace vantuna::bench
