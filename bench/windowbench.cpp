#include "windowbench.h"

#include "app/mp3main.h"
#include "platform/widgets/filecontrols.h"

#include <QElapsedTimer>
#include <QPushButton>

namespace vantuna::bench {

WindowBench::WindowBench()
{
    m_prompts.echo = false;
    m_window = std::make_unique<Tmp3db>();
    m_window->show();
    QCoreApplication::processEvents();
}

WindowBench::~WindowBench()
{
    m_window.reset();
    QCoreApplication::processEvents();
}

void WindowBench::openFolder(const QString& folder)
{
    m_window->folderListBox->setDirectory(folder);
    QCoreApplication::processEvents();
}

void WindowBench::selectAll()
{
    m_window->selectAllButton->click();
    QCoreApplication::processEvents();
}

double WindowBench::timeClick(const std::function<void()>& click)
{
    QElapsedTimer timer;
    timer.start();
    click();
    QCoreApplication::processEvents();
    return double(timer.nsecsElapsed()) / 1e9;
}

} // namespace vantuna::bench
