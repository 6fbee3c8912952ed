#include "platform/widgets/shellopener.h"

#include "platform/shell.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace vantuna {
namespace {

TEST(DesktopShellOpen, StartsAProgramWithEachArgumentLiterally)
{
    const QString touch = QStandardPaths::findExecutable(QStringLiteral("touch"));
    if (touch.isEmpty())
        GTEST_SKIP() << "no touch program";
    QTemporaryDir dir;
    // A shell would split, expand and chain this name; the program must get it whole.
    QString name = QStringLiteral("a b;$(echo x) `y` 'q' |z &");
    name += QString(200 - name.size(), QLatin1Char('n'));
    ASSERT_EQ(name.size(), 200);

    DesktopShellOpen(touch, {name}, dir.path(), SW_SHOW);
    const QString made = dir.filePath(name);
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(made); }, 5000));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{name});
}

} // namespace
} // namespace vantuna
