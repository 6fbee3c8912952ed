/*
 * Passes each request for a busy window to the installed factory; without one, the caller gets an
 * object whose calls do nothing.
 */
#include "platform/progress.h"

namespace vantuna {

namespace {

class SilentProgress final : public Progress
{
public:
    void setLabel(const QString&) override {}
    void step() override {}
    void keepPainting() override {}
    void pauseAnimation() override {}
    void resumeAnimation() override {}
};

ProgressFactory& factory()
{
    // Made at the first call, so it exists even if a factory is installed during static
    // initialization.
    static ProgressFactory f;
    return f;
}

} // namespace

std::unique_ptr<Progress> openProgress(const QString& caption, BusyClip clip, int progressMax)
{
    if (factory())
        return factory()(caption, clip, progressMax);
    return std::make_unique<SilentProgress>();
}

ProgressFactory setProgressFactory(ProgressFactory f)
{
    ProgressFactory previous = std::move(factory());
    factory() = std::move(f);
    return previous;
}

} // namespace vantuna
