#pragma once

#include <QString>

#include <functional>
#include <memory>

namespace vantuna {

// The clips a busy window can show while it works.
enum class BusyClip
{
    None,
    FindFile,
    CopyFiles,
    CopyFile,
    DeleteFile
};

// One open busy window, as core code sees it: closing it is the destructor, so it closes however
// the run ends. The form side paints it; without a screen every call does nothing.
class Progress
{
public:
    virtual ~Progress() = default;
    // The label about the item in work: the first of a run is painted at once, later ones as
    // often as a screen shows them, and the latest always before a prompt and at the end.
    virtual void setLabel(const QString& text) = 0;
    // One item done: the bar (when shown) moves on by one, on screen at the same pace and at its
    // end, and the window paints.
    virtual void step() = 0;
    // Lets the window paint and the animation move between items.
    virtual void keepPainting() = 0;
    // A prompt in the middle of a run stops the animation while it waits.
    virtual void pauseAnimation() = 0;
    virtual void resumeAnimation() = 0;
};

// Opens a busy window with this caption and clip; progressMax < 0 keeps the bar hidden.
std::unique_ptr<Progress> openProgress(const QString& caption, BusyClip clip,
                                       int progressMax = -1);

using ProgressFactory =
    std::function<std::unique_ptr<Progress>(const QString& caption, BusyClip clip, int max)>;
// Installs the factory that openProgress uses (the forms install the busy window) and returns
// the previous one; an empty factory gives silent progress.
ProgressFactory setProgressFactory(ProgressFactory factory);

// Pauses the animation for the life of a prompt.
class PausedProgress
{
public:
    explicit PausedProgress(Progress& progress) : m_progress(progress)
    {
        m_progress.pauseAnimation();
    }
    ~PausedProgress() { m_progress.resumeAnimation(); }
    PausedProgress(const PausedProgress&) = delete;
    PausedProgress& operator=(const PausedProgress&) = delete;

private:
    Progress& m_progress;
};

} // namespace vantuna
