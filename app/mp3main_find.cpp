/*
 * Handles the catalogue's search, jump, delete and replace commands. The click handlers leave the
 * work to functions that take the catalogue, and add what concerns the window: asking first, or
 * moving the focus to the grid. ConnectFind sets up the cell drawing, the live hint and the busy
 * cursor they rely on.
 */
#include "app/mp3main.h"

#include "catalogue/find.h"
#include "catalogue/forms/cataloguegrid.h"
#include "catalogue/gridcells.h"
#include "catalogue/locationops.h"
#include "platform/busycursor.h"
#include "platform/widgets/dbgrid.h"

#include <QApplication>
#include <QEvent>
#include <QPushButton>

#include <functional>

namespace vantuna {

namespace {

// Mouse moves over a control, with or without a button held.
class MouseMoveWatcher final : public QObject
{
public:
    // The control becomes the parent and deletes the watcher with itself, so nobody has to keep
    // the pointer.
    MouseMoveWatcher(QWidget* control, std::function<void()> moved)
        : QObject(control), m_moved(std::move(moved))
    {
        // Without tracking, Qt reports moves only while a button is held.
        control->setMouseTracking(true);
        control->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::MouseMove)
            m_moved();
        // The event is just observed; returning true would keep it from the control.
        return false;
    }

private:
    std::function<void()> m_moved;
};

} // namespace

void Tmp3db::ConnectFind()
{
    InstallCellDrawing(catalogueGrid, SmileyBitmap);
    new MouseMoveWatcher(findAgainButton, [this] { findAgainMouseMove(); });
    // Override cursors stack, so each call with true needs one with false.
    setBusyCursorHook([](bool show) {
        if (show)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    });
}

void Tmp3db::jumpClick()
{
    if (Jump(catalogue))
        catalogueGrid->setFocus();
}

void Tmp3db::findTextClick()
{
    if (FindTextCommand(catalogue))
        catalogueGrid->setFocus();
}

void Tmp3db::findAgainClick()
{
    if (FindAgain(catalogue))
        catalogueGrid->setFocus();
}

void Tmp3db::findAgainMouseMove()
{
    // Rebuilt on each move, so the hint follows the latest search text.
    SetHint(findAgainButton, catalogue.SearchText + QStringLiteral("|Repeat the Text Find"));
}

void Tmp3db::gridDoubleClick()
{
    const QString path = catalogue.tMp3Path->asString();
    if (FileExistsAtPath(path))
        ShellOpen(path, QString(), QString(), SW_SHOW);
}

void Tmp3db::deleteLocationClick()
{
    if (AskDeleteLocation(LocationValue))
        DeleteLocation(catalogue, LocationValue);
}

void Tmp3db::emptyCatalogueClick()
{
    if (AskDeleteAll())
        DeleteAll(catalogue);
}

void Tmp3db::replaceLocationClick()
{
    // An empty answer ends the command with the catalogue untouched.
    const auto answer = AskReplaceLocation();
    if (!answer)
        return;
    // The closed input boxes leave no trace while the grid waits.
    repaint();
    ReplaceLocation(catalogue, answer->first, answer->second);
}

} // namespace vantuna
