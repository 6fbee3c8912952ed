/*
 * These tests cover the names shown for paths, the way ShellOpen prepares a program name and its
 * arguments, and the forced answer about optical drives. ShellOpen starts nothing here: a
 * RecordingOpener takes the opener's place for as long as it lives and keeps each call for the
 * checks. Tests that change the current folder or PATH put them back, since both belong to the
 * whole process.
 */
#include "platform/shell.h"

#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vantuna {
namespace {

// The members stand in the order of the opener's parameters, and RecordingOpener fills them by
// position, so the two must change together.
struct OpenCall
{
    QString file;
    QStringList arguments;
    QString folder;
    int showMode = 0;
};

// Records what ShellOpen hands to the opener instead of opening anything.
class RecordingOpener
{
public:
    RecordingOpener()
    {
        // The lambda holds this object's address, so the recorder has to stay where it was built
        // until its destructor has taken the lambda out again.
        m_previous = setShellOpener([this](const QString& file, const QStringList& arguments,
                                           const QString& folder, int showMode) {
            calls.push_back({file, arguments, folder, showMode});
        });
    }
    // Puts back the opener that was active before. Recorders that overlap must therefore end in
    // the reverse order of their creation.
    ~RecordingOpener() { setShellOpener(std::move(m_previous)); }
    std::vector<OpenCall> calls;

private:
    ShellOpener m_previous;
};

// Pads with "x" up to four characters short of the length and then adds ".mp3": for 60 the loop
// stops at 56. If the temporary folder's path is already longer than that, the result is longer
// than asked. The "gone" folder is never created, so the path cannot exist.
QString missingPath(const QTemporaryDir& dir, int length)
{
    QString path = dir.path() + QStringLiteral("/gone/");
    while (path.size() < length - 4)
        path += QLatin1Char('x');
    return path + QStringLiteral(".mp3");
}

TEST(ShellNames, MissingPathsComeBackUnchanged)
{
    QTemporaryDir dir;
    // One relative name and three absolute paths of growing length, so that a buffer of fixed size
    // would show up as a cut result.
    const QString cases[] = {
        QStringLiteral("no such file.mp3"),
        missingPath(dir, 60),
        missingPath(dir, 200),
        missingPath(dir, 300),
    };
    for (const QString& path : cases) {
        EXPECT_EQ(ShortPathName(path), path);
        EXPECT_EQ(ShellDisplayName(path), path);
    }
}

TEST(ShellNames, ExistingPathsShowTheirNames)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("My Music")));
    const QString folder = dir.filePath(QStringLiteral("My Music"));
    const QString file = folder + QStringLiteral("/Artist - Song.MP3");
    QFile f(file);
    // Opening for writing is enough to create the file; only its existence matters, not its
    // content.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();

    // The extension stays in the name with its letter case. A slash at the end of a folder does
    // not make the name empty, and the root, which has no last part, shows as "/".
    const struct
    {
        QString path;
        QString displayName;
    } cases[] = {
        {file, QStringLiteral("Artist - Song.MP3")},
        {folder, QStringLiteral("My Music")},
        {folder + QLatin1Char('/'), QStringLiteral("My Music")},
        {QStringLiteral("/"), QStringLiteral("/")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ShellDisplayName(c.path), c.displayName) << c.path.toStdString();
        // No short names on this system: every path is its own short form.
        EXPECT_EQ(ShortPathName(c.path), c.path);
    }
}

TEST(ShellOpen, PassesLongTextsWhole)
{
    RecordingOpener opener;
    // The fixed beginnings have 7 and 6 characters, so 193 and 194 more bring both texts to 200.
    // The parameter contains no blank and must arrive as a single argument.
    const QString file = QStringLiteral("/music/") + QString(193, QLatin1Char('a'));
    const QString folder = QStringLiteral("/work/") + QString(194, QLatin1Char('f'));
    const QString parameter = QString(200, QLatin1Char('p'));
    ASSERT_EQ(file.size(), 200);
    ASSERT_EQ(folder.size(), 200);

    ShellOpen(file, parameter, folder, SW_SHOW);
    ASSERT_EQ(opener.calls.size(), 1u);
    EXPECT_EQ(opener.calls[0].file, file);
    EXPECT_EQ(opener.calls[0].arguments, QStringList{parameter});
    EXPECT_EQ(opener.calls[0].folder, folder);
    EXPECT_EQ(opener.calls[0].showMode, SW_SHOW);
}

TEST(ShellOpen, ParametersAreSplitWithoutAShell)
{
    const QString spaced = QStringLiteral("/music/") + QString(180, QLatin1Char('s')) +
                           QStringLiteral(" with spaces.mp3");
    // Blanks separate arguments and double quotes hold one together, the quotes themselves being
    // dropped. Single quotes do not group and stay in the text. An empty text gives an empty list,
    // not one empty argument.
    const struct
    {
        QString parameters;
        QStringList arguments;
    } cases[] = {
        {QString(), {}},
        {QStringLiteral("\"%1\" \"out.wav\" -q").arg(spaced),
         {spaced, QStringLiteral("out.wav"), QStringLiteral("-q")}},
        // Nothing is expanded, substituted or chained: the texts arrive literally.
        {QStringLiteral("a;b $(rm) `x` 'c' |d"),
         {QStringLiteral("a;b"), QStringLiteral("$(rm)"), QStringLiteral("`x`"),
          QStringLiteral("'c'"), QStringLiteral("|d")}},
    };
    for (const auto& c : cases) {
        // A new recorder for each case makes calls[0] the call of that case.
        RecordingOpener opener;
        ShellOpen(QStringLiteral("l3dec"), c.parameters, QString(), SW_SHOW);
        ASSERT_EQ(opener.calls.size(), 1u);
        EXPECT_EQ(opener.calls[0].arguments, c.arguments) << c.parameters.toStdString();
    }
}

TEST(ShellOpen, ArgumentListArrivesUntouched)
{
    RecordingOpener opener;
    // Quotes inside an argument and an empty argument would be lost if the list were joined into
    // one text and split again, so each element has to pass through as it is.
    const QStringList arguments = {QStringLiteral("say \"hi\" now.mp3"), QString(),
                                   QString(200, QLatin1Char('z'))};
    ShellOpen(QStringLiteral("prog"), arguments, QStringLiteral("/tmp"), SW_SHOW);
    ASSERT_EQ(opener.calls.size(), 1u);
    EXPECT_EQ(opener.calls[0].arguments, arguments);
}

TEST(ShellOpen, BareProgramNameIsFoundOnPathNotInTheCurrentFolder)
{
#ifdef Q_OS_WIN
    GTEST_SKIP() << "programs on PATH carry an extension here";
#endif
    QTemporaryDir bin;
    QTemporaryDir current;
    const QString name = QStringLiteral("vantuna-probe-tool");
    const QString onPath = bin.filePath(name);
    // The same name is put into both folders, so the path that arrives shows which of the two was
    // chosen.
    for (const QString& path : {onPath, current.filePath(name)}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n");
        f.close();
        // A search along PATH passes over files that may not be executed, so the permission is
        // needed although the script never runs.
        ASSERT_TRUE(f.setPermissions(f.permissions() | QFileDevice::ExeOwner));
    }
    // PATH and the current folder come back however the test ends.
    struct Restore
    {
        // The old values are read when the object is built, so it must stand before the changes
        // below. Being declared after the temporary folders, it is also destroyed before them, and
        // the process has left the current folder by the time that folder is removed.
        QByteArray path = qgetenv("PATH");
        QString folder = QDir::currentPath();
        ~Restore()
        {
            qputenv("PATH", path);
            QDir::setCurrent(folder);
        }
    } restore;
    // The test's folder goes in front, so its program is found first; the former PATH stays usable
    // behind it.
    qputenv("PATH", QFile::encodeName(bin.path()) + ':' + restore.path);
    ASSERT_TRUE(QDir::setCurrent(current.path()));

    const struct
    {
        QString asked;
        QString opened;
    } cases[] = {
        {name, onPath},
        // A folder part says where the program is: it is not searched.
        {QStringLiteral("./") + name, QStringLiteral("./") + name},
        {current.filePath(name), current.filePath(name)},
        // On no PATH folder: left to the opener as given.
        {QStringLiteral("vantuna-no-such-tool"), QStringLiteral("vantuna-no-such-tool")},
        {QString(), QString()},
    };
    for (const auto& c : cases) {
        RecordingOpener opener;
        ShellOpen(c.asked, QStringList{QStringLiteral("x")}, QString(), SW_SHOW);
        ASSERT_EQ(opener.calls.size(), 1u);
        EXPECT_EQ(opener.calls[0].file, c.opened) << c.asked.toStdString();
    }
}

TEST(IsCdRomDrive, OverrideForcesTheAnswerAndClears)
{
    QTemporaryDir dir;
    const QString before = QDir::currentPath();
    // IsCdRomDrive takes no path, so the test moves to a folder for which the unforced answer is
    // known.
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    for (bool forced : {true, false}) {
        setCdRomOverride(forced);
        EXPECT_EQ(IsCdRomDrive(), forced);
    }
    // Without this the forced answer would stay in place for whatever asks next.
    setCdRomOverride(std::nullopt);
    // A temporary folder is never on an optical medium.
    EXPECT_FALSE(IsCdRomDrive());
    // Leaves the temporary folder before dir removes it at the end of the test.
    QDir::setCurrent(before);
}

} // namespace
} // namespace vantuna
