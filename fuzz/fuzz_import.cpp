// The one-file import: a file name and contents made by the fuzzer, into a catalogue on disk.
// Input: a byte of options, a byte of name length, the name's bytes, then the file's contents.

#include "fuzzcatalogue.h"

#include "metadata/mainstate.h"
#include "importrename/folderpanel.h"
#include "importrename/importer.h"
#include "platform/guards.h"

#include <QFile>

#include <algorithm>
#include <cstddef>
#include <cstdint>

using namespace vantuna;
using namespace vantuna::fuzz;

namespace {

class StandingAnswer final : public SeparatorPrompt
{
public:
    SeparatorAnswer answer;
    SeparatorAnswer ask(const QString&, const QString&, std::uint8_t) override { return answer; }
};

// A name the file system takes: no folder separator, no NUL, short enough once it is UTF-8.
QString fileName(const std::uint8_t* bytes, std::size_t length)
{
    QByteArray name(reinterpret_cast<const char*>(bytes), qsizetype(length));
    name.replace('/', '_').replace('\0', '_');
    return QString::fromUtf8(name) + QStringLiteral(".mp3");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    constexpr std::size_t MaxName = 80;
    const std::uint8_t options = data[0];
    const std::size_t nameLength = std::min<std::size_t>({data[1], size - 2, MaxName});
    const QString name = fileName(data + 2, nameLength);
    const std::size_t contentStart = 2 + nameLength;

    FuzzCatalogue& f = fuzzCatalogue();
    Table& t = *f.catalogue->tMp3;
    const QString location = QStringLiteral("Fuzz");
    const QString path = f.scratch + name;
    {
        QFile file(path);
        check(file.open(QIODevice::WriteOnly | QIODevice::Truncate), "write the input");
        const qint64 length = qint64(size - contentStart);
        check(file.write(reinterpret_cast<const char*>(data + contentStart), length) == length,
              "write the input");
    }

    MainState state;
    state.CurrentFolder = f.scratch;
    state.LocationValue = location;
    state.FallbackArtist = QStringLiteral("Fallback");
    state.ImportScope = 1;
    state.ImportTagNames = options & 1;
    state.ImportRefreshDuplicates = options & 2;
    StandingAnswer separator;
    separator.answer.choice = std::uint8_t(1 + (options >> 2) % 4);
    separator.answer.artist = (options & 16) ? QStringLiteral("[None]") : QStringLiteral("Band");
    separator.answer.always = (options >> 5) % 3;

    // A file the import cannot read (shorter than a tag) ends it with a message: nothing of the
    // file is stored and the table is back to browsing.
    bool failed = false;
    const auto importOnce = [&]() {
        FolderPanel panel(*f.catalogue, f.scratch, QStringLiteral("*.mp3"));
        Importer importer(state, *f.catalogue, panel, separator);
        try {
            importer.ImportFile(name);
        } catch (const Error& e) {
            check(!e.message().isEmpty(), "a failure says what failed");
            failed = true;
        }
        check(t.state() == DataSetState::Browse, "the table is back to browsing");
        return importer.counts();
    };
    // libFuzzer reads its corpus by relative names, whatever folder a run leaves current.
    const CurrentFolderGuard currentFolder;
    const Importer::Counts first = importOnce();
    check(first.seen == 1 && first.inserted <= 1 && first.refreshed == 0, "one file, one record");
    if (failed) {
        check(t.recordCount() == 0, "a failed import stores nothing");
    } else {
        check(t.recordCount() == first.inserted, "the record count is the records inserted");
    }
    if (first.inserted == 1) {
        // The record is found again under the names it was stored with.
        const Importer::Counts again = importOnce();
        check(!failed, "a file imported once imports again");
        check(again.inserted == 0, "a second import inserts nothing");
        check(again.refreshed == (state.ImportRefreshDuplicates ? 1 : 0),
              "a second import refreshes the record when asked to");
        check(t.recordCount() == 1, "a second import keeps the one record");
    }
    f.clear(location);
    QFile::remove(path);
    return 0;
}
