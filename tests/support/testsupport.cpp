#include "testsupport.h"

#include "platform/programfolder.h"

#include <QDir>

namespace vantuna::test {

TempProgramFolder::TempProgramFolder()
{
    // qgetenv gives an empty array for both an unset and an empty variable, so this flag is what
    // lets the destructor tell them apart.
    m_hadXdg = qEnvironmentVariableIsSet("XDG_DATA_HOME");
    m_oldXdg = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir.path()));
}

TempProgramFolder::~TempProgramFolder()
{
    if (m_hadXdg)
        qputenv("XDG_DATA_HOME", m_oldXdg);
    else
        qunsetenv("XDG_DATA_HOME");
}

QString TempProgramFolder::path() const
{
    return ProgramFolder();
}

ScriptedPrompter::ScriptedPrompter() : m_previous(setPrompter(this)) {}

ScriptedPrompter::~ScriptedPrompter()
{
    setPrompter(m_previous);
}

void ScriptedPrompter::record(Shown what)
{
    // Stored before the callback runs, and the callers take their answer only afterwards, so
    // onShown may still queue the reply to the very prompt it is looking at.
    shown.push_back(std::move(what));
    if (onShown)
        onShown(shown.back());
}

MsgButton ScriptedPrompter::messageDlg(const QString& message, MsgType type, MsgButtons buttons)
{
    record({QStringLiteral("message"), message, type, buttons});
    if (!answers.empty()) {
        const MsgButton answer = answers.front();
        answers.pop_front();
        return answer;
    }
    // Without a script, mbOK wins if offered, otherwise the lowest set bit: a mask of 6 that lacks
    // mbOK yields 2.
    for (unsigned b = 1; b <= mbIgnore; b <<= 1)
        if (buttons & b)
            return (buttons & mbOK) ? mbOK : MsgButton(b);
    return mbOK;
}

void ScriptedPrompter::showMessage(const QString& message)
{
    record({QStringLiteral("show"), message});
}

bool ScriptedPrompter::inputQuery(const QString& caption, const QString& prompt, QString& value)
{
    record({QStringLiteral("input"), caption + QLatin1Char('|') + prompt});
    // On a cancel, value keeps what the caller put in it.
    if (inputs.empty())
        return false;
    value = inputs.front();
    inputs.pop_front();
    return true;
}

static QString takeFile(std::deque<QString>& files)
{
    if (files.empty())
        return {};
    QString f = files.front();
    files.pop_front();
    return f;
}

QString ScriptedPrompter::openFile(const QString& title, const QString&, const QString&)
{
    record({QStringLiteral("open"), title});
    return takeFile(files);
}

QString ScriptedPrompter::saveFile(const QString& title, const QString&, const QString&,
                                   const QString&)
{
    record({QStringLiteral("save"), title});
    return takeFile(files);
}

QString ScriptedPrompter::saveFileOfType(const QString& title, const QString&, const QStringList&,
                                         int& fileType, const QString&)
{
    record({QStringLiteral("save"), title});
    // A type is used up even when no file is queued and the dialog therefore counts as cancelled.
    if (!fileTypes.empty()) {
        fileType = fileTypes.front();
        fileTypes.pop_front();
    }
    return takeFile(files);
}

QString ScriptedPrompter::chooseFolder(const QString& title, const QString&)
{
    record({QStringLiteral("folder"), title});
    return takeFile(files);
}

void ScriptedPrompter::showError(const QString& message)
{
    record({QStringLiteral("error"), message});
}

QStringList ScriptedPrompter::texts(const QString& kind) const
{
    QStringList out;
    for (const Shown& s : shown)
        if (s.kind == kind)
            out << s.text;
    return out;
}

namespace {

// Holds a reference to the recorder, which must outlive every window it hands out.
class RecordedProgress final : public Progress
{
public:
    explicit RecordedProgress(ProgressRecorder& log) : m_log(log) { ++m_log.opened; }
    ~RecordedProgress() override { ++m_log.closed; }
    void setLabel(const QString& text) override { m_log.labels << text; }
    void step() override { ++m_log.steps; }
    void keepPainting() override { ++m_log.painted; }
    void pauseAnimation() override {}
    void resumeAnimation() override {}

private:
    ProgressRecorder& m_log;
};

} // namespace

ProgressRecorder::ProgressRecorder()
    : m_previous(setProgressFactory([this](const QString& caption, BusyClip clip, int max) {
          captions << caption;
          clips.push_back(clip);
          maxima << max;
          return std::unique_ptr<Progress>(new RecordedProgress(*this));
      }))
{
}

ProgressRecorder::~ProgressRecorder()
{
    // The installed factory captures this, so it has to be replaced before the recorder goes away.
    setProgressFactory(std::move(m_previous));
}

} // namespace vantuna::test
