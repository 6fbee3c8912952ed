/*
 * Failures thrown from inside event loop callbacks must end as one error box, or as no box for an
 * abort, while later events still run. A scripted prompter takes the place of the real boxes and
 * records their texts, so it has to be alive while the events are processed. The same outcomes are
 * then checked on reportFailures called directly, without the loop.
 */
#include "platform/widgets/application.h"

#include "platform/errors.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace vantuna {
namespace {

TEST(ErrorBox, FailuresReachingTheEventLoopAreShownAndTheProgramGoesOn)
{
    // The cases depend on the program's own application class; under a plain QApplication an
    // exception leaving a slot would end the whole test run.
    ASSERT_NE(qobject_cast<Application*>(QCoreApplication::instance()), nullptr);
    const struct
    {
        const char* name;
        std::function<void()> fail;
        QStringList shown;
    } cases[] = {
        {"file error",
         [] { throw IoError(QStringLiteral("Cannot erase \"a.mp3\"")); },
         {QStringLiteral("Cannot erase \"a.mp3\"")}},
        {"table error",
         [] { throw TableError(QStringLiteral("Field 'Artist' must have a value")); },
         {QStringLiteral("Field 'Artist' must have a value")}},
        {"other exception",
         [] { throw std::runtime_error("out of range"); },
         {QStringLiteral("out of range")}},
        {"abort", [] { throw AbortError(); }, {}},
    };
    for (const auto& c : cases) {
        test::ScriptedPrompter prompter;
        bool laterEventRan = false;
        // A slot reached through the event loop, as every handler of the program is.
        QTimer::singleShot(0, c.fail);
        // Queued behind the failing timer before any event runs, so it shows that the loop
        // survived the throw.
        QTimer::singleShot(0, [&] { laterEventRan = true; });
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        EXPECT_EQ(prompter.texts(QStringLiteral("error")), c.shown) << c.name;
        EXPECT_TRUE(prompter.texts(QStringLiteral("message")).isEmpty()) << c.name;
        EXPECT_TRUE(laterEventRan) << c.name;
    }
}

TEST(ErrorBox, ReportFailuresSaysWhetherTheWorkEnded)
{
    test::ScriptedPrompter prompter;
    EXPECT_TRUE(reportFailures([] {}));
    // An abort counts as work that did not end but shows nothing, which is why the one text
    // expected below comes from the IoError.
    EXPECT_FALSE(reportFailures([] { throw AbortError(); }));
    EXPECT_FALSE(reportFailures([] { throw IoError(QStringLiteral("gone")); }));
    EXPECT_EQ(prompter.texts(QStringLiteral("error")), QStringList{QStringLiteral("gone")});
}

} // namespace
} // namespace vantuna
