#pragma once

#include <QElapsedTimer>

namespace vantuna {

// How often a run puts what it keeps (a label, a bar's value) on screen: often enough to move
// smoothly, seldom enough that the run never waits for the display.
class ShowPace
{
public:
    static constexpr int Interval = 33; // milliseconds

    ShowPace() { m_since.start(); }
    bool due() const { return m_since.elapsed() >= Interval; }
    void shown() { m_since.restart(); }

private:
    QElapsedTimer m_since;
};

} // namespace vantuna
