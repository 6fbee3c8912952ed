// The Vnt import over any bytes as the exchange file, into a catalogue on disk.

#include "fuzzcatalogue.h"
#include "outputs/vnt.h"

#include <QFile>

#include <cstddef>
#include <cstdint>

using namespace vantuna;
using namespace vantuna::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzCatalogue& f = fuzzCatalogue();
    Table& t = *f.catalogue->tMp3;
    const QString location = QStringLiteral("Fuzz");
    const QString path = f.scratch + QStringLiteral("in.vnt");
    {
        QFile file(path);
        check(file.open(QIODevice::WriteOnly | QIODevice::Truncate), "write the input");
        check(file.write(reinterpret_cast<const char*>(data), qint64(size)) == qint64(size),
              "write the input");
    }
    const qint64 wholeRecords = qint64(size) / VntRecordSize;
    qint64 added = -1;
    bool failed = false;
    try {
        added = ImportVnt(*f.catalogue, path, location);
    } catch (const Error&) {
        failed = true;
    }
    const qint64 count = t.recordCount();
    check(count <= wholeRecords, "no more records than the file holds");
    if (!failed) {
        check(size % VntRecordSize == 0, "a cut record is reported");
        check(added == count, "the count returned is the records added");
    }
    // What was added is present now: a second import of the same file adds nothing.
    if (!failed) {
        const qint64 again = ImportVnt(*f.catalogue, path, location);
        check(again == 0, "a second import adds nothing");
        check(t.recordCount() == count, "a second import adds nothing");
    }
    f.clear(location);
    return 0;
}
