// The bundled decoder, run as the program runs it: a separate process with its arguments.

#include "catalogue/catalogue.h"
#include "testsupport.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QThread>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// An exit code of -1 stands for a program that did not start, did not end in time or crashed, so
// it never equals the 0, 1 or 2 the tests expect.
struct Outcome
{
    int exitCode = -1;
    QString errors;
};

Outcome runProgram(const QString& program, const QStringList& arguments)
{
    QProcess p;
    p.start(program, arguments);
    // The wait also fails when the program could not be started. A program still running after 30
    // seconds is killed as the QProcess goes out of scope, so a hanging decoder cannot hang the
    // tests.
    if (!p.waitForFinished(30000))
        return {};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromLocal8Bit(p.readAllStandardError())};
}

Outcome l3dec(const QStringList& arguments)
{
    return runProgram(QStringLiteral(VANTUNA_L3DEC), arguments);
}

// What readWav found. The fields keep their zeros when the file is refused early, so a test has to
// look at valid before it trusts the others.
struct Wav
{
    int format = 0;
    int channels = 0;
    int rate = 0;
    int bits = 0;
    QByteArray data;
    bool valid = false;
};

// Reads a little-endian number by starting at its highest byte: 44 AC 00 00 (hex) becomes 0, 0, AC
// and at last AC44, which is 44100. It takes up to four bytes, and the caller has to make sure
// they lie inside the array.
quint32 le(const QByteArray& b, qsizetype at, int bytes)
{
    quint32 v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | quint8(b.at(at + i));
    return v;
}

// Walks the RIFF chunks: a reader that trusts the chunk sizes, as players do.
Wav readWav(const QString& path)
{
    Wav wav;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return wav;
    const QByteArray b = f.readAll();
    // The size in the RIFF header has to be the file's length less the 8 bytes before it. A header
    // whose size was never filled in after the samples were written is therefore refused.
    if (b.size() < 12 || b.left(4) != "RIFF" || b.mid(8, 4) != "WAVE" ||
        le(b, 4, 4) != quint32(b.size() - 8))
        return wav;
    bool fmt = false;
    for (qsizetype at = 12; at + 8 <= b.size();) {
        const QByteArray id = b.mid(at, 4);
        const qsizetype size = le(b, at + 4, 4);
        // A chunk that claims more bytes than the file holds ends the walk.
        if (at + 8 + size > b.size())
            return wav;
        if (id == "fmt ") {
            wav.format = int(le(b, at + 8, 2));
            wav.channels = int(le(b, at + 10, 2));
            wav.rate = int(le(b, at + 12, 4));
            // Offsets count from the chunk's 8-byte header: the bits per sample are at byte 14 of
            // the body, thus 8 + 14 = 22.
            wav.bits = int(le(b, at + 22, 2));
            fmt = true;
        } else if (id == "data") {
            wav.data = b.mid(at + 8, size);
            // The samples mean nothing without their format, so a data chunk counts only if the
            // fmt chunk came before it.
            wav.valid = fmt;
        }
        // Chunks start at even offsets, and an odd size is followed by one padding byte that the
        // size leaves out. A size of 5 moves on by 8 + 5 + 1 = 14, a size of 6 also by 14.
        at += 8 + size + (size & 1);
    }
    return wav;
}

const char* const kSamples[] = {"lame_cbr128_plain.mp3", "lame_cbr128_info.mp3",
                                "lame_vbr_xing.mp3", "lame_mpeg2_vbr_xing.mp3"};

// Decodes each sample with both programs and compares the sample bytes, not the whole files, so
// the two may differ in their headers' other chunks.
TEST(L3Dec, SamplesEqualThoseOfMpg123)
{
    const QString mpg123 = QStandardPaths::findExecutable(QStringLiteral("mpg123"));
    if (mpg123.isEmpty())
        GTEST_SKIP() << "mpg123 is not installed";
    QTemporaryDir dir;
    for (const char* sample : kSamples) {
        SCOPED_TRACE(sample);
        const QString source = QStringLiteral(VANTUNA_TEST_DATA "/") + QLatin1String(sample);
        const QString ours = dir.filePath(QStringLiteral("ours.wav"));
        const QString theirs = dir.filePath(QStringLiteral("theirs.wav"));
        const Outcome o = l3dec({source, ours});
        ASSERT_EQ(o.exitCode, 0) << o.errors.toStdString();
        ASSERT_EQ(runProgram(mpg123, {QStringLiteral("-q"), QStringLiteral("-w"), theirs, source})
                      .exitCode,
                  0);
        const Wav a = readWav(ours);
        const Wav b = readWav(theirs);
        ASSERT_TRUE(a.valid);
        ASSERT_TRUE(b.valid);
        EXPECT_EQ(a.format, 1);
        EXPECT_EQ(a.bits, 16);
        EXPECT_EQ(a.channels, b.channels);
        EXPECT_EQ(a.rate, b.rate);
        // Two empty results would be equal as well; this makes sure there was something to
        // compare.
        EXPECT_GT(a.data.size(), 1000);
        // Comparing inside EXPECT_TRUE keeps a failure from printing both sample buffers; the
        // sizes are enough to tell a length error from a value error.
        EXPECT_TRUE(a.data == b.data) << a.data.size() << " against " << b.data.size() << " bytes";
    }
    // Nothing but the two results is left in the folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList({QStringLiteral("ours.wav"), QStringLiteral("theirs.wav")}));
}

// Exit code 1 stands for a decode that failed and 2 for a call with too few arguments. Each failed
// decode must also name the file at fault, which is the source in the first five cases and the
// target in the last two.
TEST(L3Dec, FailuresExplainAndLeaveNoTarget)
{
    QTemporaryDir dir;
    // The file is closed when the lambda returns, so its bytes are on disk before the decoder is
    // started on the returned path.
    const auto write = [&](const char* name, const QByteArray& data) {
        QFile f(dir.filePath(QLatin1String(name)));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
        return f.fileName();
    };
    QByteArray noise(40000, '\0');
    // The fixed seed gives the same noise in each run, so a failure can be repeated.
    QRandomGenerator rng(7);
    for (char& c : noise)
        c = char(rng.bounded(256));
    QFile mp3(QStringLiteral(VANTUNA_TEST_DATA "/lame_cbr128_plain.mp3"));
    ASSERT_TRUE(mp3.open(QIODevice::ReadOnly));
    const QString good = write("good.mp3", mp3.readAll());
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    const QString target = dir.filePath(QStringLiteral("out.wav"));

    const struct
    {
        const char* what;
        QString source;
        QString target;
        const char* named; // the file the message names
    } cases[] = {
        {"missing source", dir.filePath("none.mp3"), target, "none.mp3"},
        {"folder as source", dir.filePath("sub"), target, "sub"},
        {"text file", write("text.mp3", "just some words\r\n"), target, "text.mp3"},
        {"empty file", write("empty.mp3", ""), target, "empty.mp3"},
        {"random bytes", write("noise.mp3", noise), target, "noise.mp3"},
        {"target in a missing folder", good, dir.filePath("gone/out.wav"), "gone/out.wav"},
        {"target is a folder", good, dir.filePath("sub"), "sub"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome o = l3dec({c.source, c.target});
        EXPECT_EQ(o.exitCode, 1);
        EXPECT_TRUE(o.errors.contains(QLatin1String(c.named))) << o.errors.toStdString();
        // Asks for a regular file and not for mere existence, since in the last case the target is
        // a folder that was there before.
        EXPECT_FALSE(QFileInfo(c.target).isFile());
    }
    EXPECT_EQ(l3dec({good}).exitCode, 2);
    // Only the files made above: no temporary file was left behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 4);
}

TEST(L3Dec, FailedDecodeKeepsAnEarlierTarget)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("keep.wav"));
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("earlier result");
    old.close();
    QFile text(dir.filePath(QStringLiteral("t.mp3")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not audio at all");
    text.close();
    EXPECT_EQ(l3dec({text.fileName(), target}).exitCode, 1);
    // Opening by name again reads whatever now stands at the path, so a replaced file would be
    // noticed as well as an overwritten one.
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("earlier result"));

    // A good decode replaces it, switches or not.
    const Outcome o = l3dec(
        {QStringLiteral(VANTUNA_TEST_DATA "/lame_cbr128_info.mp3"), target, QStringLiteral("-q")});
    EXPECT_EQ(o.exitCode, 0);
    EXPECT_TRUE(readWav(target).valid);
}

// Only a missing target or a regular file is written; a link is followed, never replaced.
TEST(L3Dec, WritesOnlyRegularFilesAndFollowsLinks)
{
#ifdef Q_OS_WIN
    GTEST_SKIP() << "FIFOs and links as POSIX systems have them";
#else
    QTemporaryDir dir;
    const QString source = QStringLiteral(VANTUNA_TEST_DATA "/lame_cbr128_plain.mp3");
    const QString direct = dir.filePath(QStringLiteral("direct.wav"));
    ASSERT_EQ(l3dec({source, direct}).exitCode, 0);
    // The result of a plain decode is the measure for the decodes through links further down.
    const QByteArray samples = readWav(direct).data;
    ASSERT_GT(samples.size(), 1000);

    const QString fifo = dir.filePath(QStringLiteral("fifo.wav"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // The link stores its destination as given, so a relative one such as "fifo.wav" is resolved
    // from the link's own folder and not from the current one.
    const auto link = [&](const char* name, const QString& to) {
        const QString at = dir.filePath(QLatin1String(name));
        EXPECT_TRUE(QFile::link(to, at));
        return at;
    };
    const QString toFifo = link("tofifo.wav", QStringLiteral("fifo.wav"));
    const QString toDevice = link("todevice.wav", QStringLiteral("/dev/null"));
    // This link points at itself and so can never be resolved to a file.
    const QString loop = link("loop.wav", QStringLiteral("loop.wav"));
    // lstat looks at the entry itself and does not follow a link, so a link that was replaced by a
    // regular file shows as a change of kind. 0 means there is no such entry.
    const auto kind = [](const QString& path) {
        struct stat st;
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
            return 0;
        return int(st.st_mode & S_IFMT);
    };
    for (const QString& target : {fifo, toFifo, toDevice, loop}) {
        SCOPED_TRACE(target.toStdString());
        const int before = kind(target);
        const Outcome o = l3dec({source, target});
        // Opening a FIFO for writing blocks while nobody reads it. A decoder that tried would run
        // into the time limit and give -1 here, so the 1 also shows that the target was refused
        // beforehand.
        EXPECT_EQ(o.exitCode, 1);
        EXPECT_TRUE(o.errors.contains(target)) << o.errors.toStdString();
        EXPECT_EQ(kind(target), before);
    }
    EXPECT_EQ(kind(fifo), int(S_IFIFO));
    EXPECT_EQ(QFileInfo(toDevice).symLinkTarget(), QStringLiteral("/dev/null"));

    // Through a link to a regular file, and through a link to a file not there yet.
    const QString old = dir.filePath(QStringLiteral("old.wav"));
    QFile oldFile(old);
    ASSERT_TRUE(oldFile.open(QIODevice::WriteOnly));
    oldFile.write("earlier result");
    oldFile.close();
    // One link has a relative destination that exists, the other an absolute one that does not
    // exist until the decoder creates it.
    const struct
    {
        QString link;
        QString file;
    } links[] = {
        {link("toold.wav", QStringLiteral("old.wav")), old},
        {link("tonew.wav", dir.filePath(QStringLiteral("new.wav"))),
         dir.filePath(QStringLiteral("new.wav"))},
    };
    for (const auto& l : links) {
        SCOPED_TRACE(l.link.toStdString());
        const Outcome o = l3dec({source, l.link});
        EXPECT_EQ(o.exitCode, 0) << o.errors.toStdString();
        EXPECT_TRUE(QFileInfo(l.link).isSymLink());
        // The link has to stay a link while the samples arrive in the file it points to; both ends
        // are checked.
        EXPECT_EQ(kind(l.file), int(S_IFREG));
        EXPECT_TRUE(readWav(l.file).data == samples);
    }
    // No temporary file was left anywhere.
    EXPECT_TRUE(
        QDir(dir.path())
            .entryList({QStringLiteral("*.part")}, QDir::Files | QDir::Hidden | QDir::System)
            .isEmpty());
#endif
}

// A target the user may not write, or one with other names, is left as it was: the rename
// would replace a read-only file and part a hard link from its other names.
TEST(L3Dec, KeepsTargetsItMayNotReplace)
{
#ifdef Q_OS_WIN
    GTEST_SKIP() << "modes and hard links as POSIX systems have them";
#else
    QTemporaryDir dir;
    const QString source = QStringLiteral(VANTUNA_TEST_DATA "/lame_cbr128_plain.mp3");
    const auto earlier = [&](const char* name) {
        const QString path = dir.filePath(QLatin1String(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("earlier result");
        return path;
    };
    const auto contents = [](const QString& path) {
        QFile f(path);
        // The marker text differs from the expected content, so a file that cannot be opened fails
        // the comparison instead of passing as an empty one.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
    };
    // Counts the hard links of the file. stat follows a symbolic link to its file, and 0 means the
    // path could not be examined.
    const auto names = [](const QString& path) {
        struct stat st;
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_nlink) : 0;
    };

    // The user's own file of mode 444, which root too must not replace.
    const QString readOnly = earlier("readonly.wav");
    ASSERT_EQ(::chmod(QFile::encodeName(readOnly).constData(), 0444), 0);
    const QString linked = earlier("linked.wav");
    const QString otherName = dir.filePath(QStringLiteral("othername.wav"));
    ASSERT_EQ(
        ::link(QFile::encodeName(linked).constData(), QFile::encodeName(otherName).constData()), 0);
    const QString toLinked = dir.filePath(QStringLiteral("tolinked.wav"));
    ASSERT_TRUE(QFile::link(QStringLiteral("linked.wav"), toLinked));

    const struct
    {
        QString target;
        // A part of the expected message, so that a refusal for some other reason does not pass.
        const char* because;
    } cases[] = {
        {readOnly, "Permission denied"},
        {linked, "hard links"},
        {otherName, "hard links"},
        {toLinked, "hard links"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target.toStdString());
        const Outcome o = l3dec({source, c.target});
        EXPECT_EQ(o.exitCode, 1);
        // For tolinked.wav the message has to give the path the user typed, not the file behind
        // the link.
        EXPECT_TRUE(o.errors.contains(c.target)) << o.errors.toStdString();
        EXPECT_TRUE(o.errors.contains(QLatin1String(c.because))) << o.errors.toStdString();
        EXPECT_EQ(contents(c.target), QByteArray("earlier result"));
    }
    EXPECT_EQ(QFileInfo(readOnly).permissions() & QFileDevice::WriteOwner, 0);
    // Still linked.wav and othername.wav; the symbolic link does not add to the count. A rename
    // over either name would have left 1.
    EXPECT_EQ(names(linked), 2);
    EXPECT_TRUE(QFileInfo(toLinked).isSymLink());

    // Once the user may write it, it is replaced as any other.
    ASSERT_EQ(::chmod(QFile::encodeName(readOnly).constData(), 0644), 0);
    // The same call as in the first case above, with only the file's mode changed in between.
    const Outcome o = l3dec({source, readOnly});
    EXPECT_EQ(o.exitCode, 0) << o.errors.toStdString();
    EXPECT_TRUE(readWav(readOnly).valid);
    EXPECT_TRUE(
        QDir(dir.path())
            .entryList({QStringLiteral("*.part")}, QDir::Files | QDir::Hidden | QDir::System)
            .isEmpty());
#endif
}

// The program as installed: its first run finds the decoder built beside it.
TEST(L3Dec, FirstRunPointsTheDecoderSettingAtIt)
{
    QTemporaryDir home;
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // An empty data folder makes this a first run and keeps the settings of whoever runs the tests
    // out of it.
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.path());
    // Qt's offscreen platform lets the program start where there is no display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(VANTUNA_PROGRAM), {});
    ASSERT_TRUE(program.waitForStarted());
    const QString folder = home.path() + QStringLiteral("/Vantuna/");
    QString decoder;
    // Looks every 100 ms for up to 20 seconds. If the time runs out, decoder stays empty and the
    // comparison after the loop fails.
    for (QDeadlineTimer deadline(20000); decoder.isEmpty() && !deadline.hasExpired();) {
        QThread::msleep(100);
        if (!QFileInfo::exists(folder + QStringLiteral("setup.db")))
            continue;
        try {
            vantuna::Table setup(folder, QStringLiteral("setup.db"),
                                 vantuna::Catalogue::setupSchema());
            setup.open();
            // The table can exist before its record does; decoder then stays empty and the loop
            // goes on.
            if (!setup.isEmpty())
                decoder = setup.fieldByName(QStringLiteral("Decoder"))->asString();
        } catch (const vantuna::TableError&) {
            // Still being created: look again.
        }
    }
    // Nothing in the test closes the program's window, so the process is ended by force once the
    // setting has been read.
    program.kill();
    program.waitForFinished();
    // Comparing as QFileInfo asks whether both paths lead to the same file, so a different
    // spelling of the path does not matter.
    EXPECT_EQ(QFileInfo(decoder), QFileInfo(QStringLiteral(VANTUNA_L3DEC)));
    EXPECT_EQ(QFileInfo(decoder).absolutePath(),
              QFileInfo(QStringLiteral(VANTUNA_PROGRAM)).absolutePath());
}

} // namespace
