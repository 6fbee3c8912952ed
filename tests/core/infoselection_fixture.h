/*
 * Builds song files that end in raw 128-byte tags and reads back the two parts a test compares:
 * the tag, and a hash of all bytes before it. InfoSelectionTest swaps in a progress factory whose
 * windows write into its progress member, so the log can still be read once a window is gone. That
 * factory captures the fixture itself, which is why TearDown has to put the previous one back.
 */
#pragma once

// The fixture of the Info dialog's core tests: a temporary current folder of small real songs,
// the shared state, scripted prompts and a recorded busy window.

#include "metadata/infoselection.h"

#include "metadata/mainstate.h"
#include "filesizelimit.h"
#include "metadata/id3tag.h"
#include "metadata/mpegheader.h"
#include "metadata_testfiles.h"
#include "platform/errors.h"
#include "platform/progress.h"
#include "testsupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLocale>

#include <gtest/gtest.h>

namespace vantuna::test {

// Pads with spaces or cuts, so the result is exactly width bytes: ("abc", 5) gives "abc" and two
// spaces, ("abcdef", 5) gives "abcde".
inline QByteArray Field(const QByteArray& text, int width)
{
    return (text + QByteArray(width, ' ')).left(width);
}

// The parts add up to 3 + 30 + 30 + 30 + 4 + 30 + 1 = 128 bytes, the length HasTag and TagOf count
// on. The default genre 255 is the same last byte as in BlankTag.
inline QByteArray RawTag(const QByteArray& title, const QByteArray& artist = {},
                         const QByteArray& album = {}, const QByteArray& year = {},
                         const QByteArray& comment = {}, std::uint8_t genre = 255)
{
    return "TAG" + Field(title, 30) + Field(artist, 30) + Field(album, 30) + Field(year, 4) +
           Field(comment, 30) + char(genre);
}

inline const QByteArray BlankTag = "TAG" + QByteArray(124, ' ') + char(0xFF);

inline bool HasTag(const QByteArray& bytes)
{
    return bytes.size() >= 128 && bytes.mid(bytes.size() - 128, 3) == "TAG";
}

// The bytes a tag write must never touch: everything before the tag.
inline QByteArray AudioHash(const QString& name)
{
    QByteArray bytes = ReadFile(name);
    if (HasTag(bytes))
        bytes.chop(128);
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

inline QByteArray TagOf(const QString& name)
{
    const QByteArray bytes = ReadFile(name);
    // An empty result means no tag at all, which differs from the 128 bytes of a blank one.
    return HasTag(bytes) ? bytes.right(128) : QByteArray();
}

// Expected numbers are written with commas, as in "1,234", and take on the system's separator
// here, so a comparison holds under other locales too.
inline QString Grouped(const char* text)
{
    return QString::fromLatin1(text).replace(QLatin1Char(','), QLocale::system().groupSeparator());
}

struct ProgressLog
{
    QString caption;
    BusyClip clip = BusyClip::None;
    int max = -1;
    QStringList labels;
    int steps = 0;
    bool closed = false;
};

class RecordingProgress final : public Progress
{
public:
    explicit RecordingProgress(ProgressLog& log) : m_log(log) {}
    ~RecordingProgress() override { m_log.closed = true; }
    void setLabel(const QString& text) override { m_log.labels << text; }
    void step() override { ++m_log.steps; }
    void keepPainting() override {}
    void pauseAnimation() override {}
    void resumeAnimation() override {}

private:
    ProgressLog& m_log;
};

class InfoSelectionTest : public CurrentFolderTest
{
protected:
    void SetUp() override
    {
        CurrentFolderTest::SetUp();
        folder = QDir::currentPath();
        m_previousFactory =
            setProgressFactory([this](const QString& caption, BusyClip clip, int max) {
                // A fresh log describes the latest window only; the labels and steps of an earlier
                // one are dropped.
                progress = ProgressLog();
                progress.caption = caption;
                progress.clip = clip;
                progress.max = max;
                return std::make_unique<RecordingProgress>(progress);
            });
        state.TemplateList = {QStringLiteral("artist - title")};
    }
    void TearDown() override
    {
        setProgressFactory(std::move(m_previousFactory));
        CurrentFolderTest::TearDown();
    }

    void copy(const char* data, const QString& name, const QByteArray& tag = {})
    {
        WriteFile(name, DataFile(data) + tag);
    }
    void found(const QString& name) { state.CurrentFile = Found(name); }
    double playTimeOf(const QString& name)
    {
        TMpegHeaderInfo info;
        EXPECT_TRUE(ReadMpegHeader(Found(name), info)) << name.toStdString();
        return info.PlayTime;
    }
    // The messages after the question, each as "kind|text".
    QStringList messages() const
    {
        QStringList out;
        for (const auto& s : prompts.shown)
            out << s.kind + u'|' + s.text;
        return out;
    }
    // The first shown entry with this text decides; a later one with the same text is not looked
    // at.
    bool wasAsked(const QString& text, MsgType type, MsgButtons buttons) const
    {
        for (const auto& s : prompts.shown)
            if (s.text == text)
                return s.type == type && s.buttons == buttons;
        return false;
    }

    QString folder;
    MainState state;
    ScriptedPrompter prompts;
    ProgressLog progress;

private:
    ProgressFactory m_previousFactory;
};

} // namespace vantuna::test
