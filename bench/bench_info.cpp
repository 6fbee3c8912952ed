// vantuna-bench infoselection N: the Info dialog's runs over a selection of N sparse MP3 files
// of about 4 MB each (made in a temporary folder): the totals scan, on its own and as the window's
// Info button starts it over the file panel's Select All, then Get Name, Import and Clear over all
// of them, each as files per second.

#include "bench.h"
#include "benchprompter.h"
#include "windowbench.h"
#include "windowfigures.h"

#include "app/mp3main.h"
#include "metadata/forms/uInfo.h"
#include "metadata/mainstate.h"
#include "metadata/infoselection.h"
#include "platform/widgets/filecontrols.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

namespace vantuna::bench {
namespace {

// One MPEG-1 layer 3 frame header at 128 kbit/s, 44.1 kHz, then a hole, then a tag.
bool makeFile(const QString& path, qint64 size, const QByteArray& tag)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QByteArray frame(417, '\0');
    frame[0] = char(0xFF);
    frame[1] = char(0xFB);
    frame[2] = char(0x90);
    frame[3] = char(0xC0);
    for (int i = 0; i < 3; ++i)
        f.write(frame);
    if (!f.resize(size - tag.size()) || !f.seek(size - tag.size()))
        return false;
    return f.write(tag) == tag.size();
}

// The totals scan as a click gets it: the panel on folder, Select All, the Info button; the
// dialog closed with OK once it shows the totals. Returns the seconds from the click to the
// totals shown, and the size and time the dialog showed.
double scanThroughWindow(const QString& folder, int n, QString& size, QString& time)
{
    // The window on a catalogue of its own, never on the user's.
    QTemporaryDir programFolder;
    const QByteArray xdg = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(programFolder.path()));
    struct Restore
    {
        const QByteArray& xdg;
        const QString& folder;
        ~Restore()
        {
            qputenv("XDG_DATA_HOME", xdg);
            QDir::setCurrent(folder);
        }
    } restore{xdg, folder};
    WindowBench bench;
    bench.openFolder(folder);
    bench.selectAll();
    Tmp3db& window = bench.window();
    if (window.fileListBox->selectedCount() != n) {
        std::fprintf(stderr, "the file panel selected %lld files, not %d\n",
                     qint64(window.fileListBox->selectedCount()), n);
        return -1;
    }
    QElapsedTimer timer;
    double seconds = -1;
    // The dialog scans once it is shown; the totals are in when the size is.
    whenReady<TInfo>([](TInfo& info) { return !info.sizeEdit->text().isEmpty(); },
                     [&](TInfo& info) {
                         seconds = double(timer.nsecsElapsed()) / 1e9;
                         size = info.sizeEdit->text();
                         time = info.timeEdit->text();
                         info.okButton->click();
                     });
    timer.start();
    window.infoButton->click();
    return seconds;
}

int runInfoSelection(const QStringList& args)
{
    const int n = args.value(0).toInt();
    if (n <= 0) {
        std::fprintf(stderr, "usage: vantuna-bench infoselection N\n");
        return 2;
    }
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    const QString folder = dir.path();
    QByteArray tag = "TAG" + QByteArray(124, ' ') + char(0xFF);
    QStringList names;
    for (int i = 0; i < n; ++i) {
        names << QStringLiteral("Artist %1 - Title %2.mp3").arg(i % 500).arg(i);
        if (!makeFile(QDir(folder).filePath(names.last()), 4'000'000 + i, tag)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(names.last()));
            return 1;
        }
    }
    // The source of Import apart, so that Select All takes the N files only.
    QTemporaryDir sourceDir;
    const QString source = QDir(sourceDir.path()).filePath(QStringLiteral("source.mp3"));
    makeFile(source, 1'000'000,
             "TAG" + QByteArray(60, 'x') + QByteArray("Album").leftJustified(30) + "2001" +
                 QByteArray("Comment").leftJustified(30) + char(17));

    const QString previousFolder = QDir::currentPath();
    QDir::setCurrent(folder);
    // Yes to every question, and the one source file chosen.
    BenchPrompter prompts;
    prompts.echo = false;
    prompts.answerYes = true;
    prompts.chosenFile = source;
    MainState state;
    state.TemplateList = {QStringLiteral("artist - title")};

    SelectionTotals totals;
    const double scan = secondsOf([&] { totals = ScanSelection(state, names); });
    QString windowSize;
    QString windowTime;
    const double windowScan = scanThroughWindow(folder, n, windowSize, windowTime);
    const double getName = secondsOf([&] { NamesForSelection(state, names, false); });
    const double import = secondsOf([&] { ImportTagForSelection(state, folder, names); });
    const double clear = secondsOf([&] { ClearSelectionTags(state, names); });

    QDir::setCurrent(previousFolder);
    std::printf("files %d, %s, %s, total %s\n", n, qPrintable(BytesText(totals.bytes)),
                qPrintable(state.SelectionSizeText), qPrintable(state.SelectionTimeText));
    const auto line = [n](const char* what, double seconds) {
        std::printf("%-10s %8.3f s  %10.0f files/s\n", what, seconds, n / seconds);
    };
    line("scan", scan);
    line("get name", getName);
    line("import", import);
    line("clear", clear);
    printFiguresHeader();
    const bool same =
        windowSize == BytesText(totals.bytes) && windowTime == state.SelectionTimeText;
    printFigures("Info totals scan", scan, windowScan,
                 same ? QStringLiteral("same totals")
                      : QStringLiteral("the dialog showed %1, %2").arg(windowSize, windowTime));
    std::printf("peak memory %.1f MiB\n", peakMemoryMiB());
    return windowScan >= 0 && same ? 0 : 1;
}

const Registration registration({"infoselection", "N", runInfoSelection, true});

} // namespace
} // namespace vantuna::bench
