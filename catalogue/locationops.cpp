/*
 * Deletes or replaces catalogue records by their location and empties the whole catalogue. Each
 * command comes as a question and a separate action: the caller asks first and acts only on a
 * positive answer, as the actions themselves ask nothing. The actions hold the grid's updates back
 * with ControlsGuard while the table changes.
 */
#include "catalogue/locationops.h"

#include "catalogue/catalogue.h"
#include "platform/guards.h"
#include "platform/progress.h"
#include "platform/prompter.h"

namespace vantuna {

namespace {

QString upcasedAtoZ(const QString& text)
{
    QString out = text;
    for (QChar& c : out)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - (u'a' - u'A'));
    return out;
}

// Whatever ends the emptying, the catalogue is shared and open again afterwards.
class ReopenGuard
{
public:
    explicit ReopenGuard(Table& table) : m_table(table) {}
    ~ReopenGuard()
    {
        // After a normal run the table is open and there is nothing to do. Otherwise it must be
        // shared again before it is opened, as the mode is changed on the closed table.
        if (m_table.active())
            return;
        try {
            m_table.setExclusive(false);
            m_table.open();
        } catch (...) {
            // The error that ended the run is the one the user sees.
        }
    }
    ReopenGuard(const ReopenGuard&) = delete;
    ReopenGuard& operator=(const ReopenGuard&) = delete;

private:
    Table& m_table;
};

} // namespace

bool AskDeleteLocation(QString& locationValue)
{
    // The caller's value is touched only when the question is answered; an empty answer counts as
    // one.
    QString answer = locationValue;
    if (!prompter().inputQuery(QStringLiteral("Delete Location"),
                               QStringLiteral("WARNING!  Delete all Mp3's with a Location value!"),
                               answer))
        return false;
    locationValue = answer;
    return true;
}

qint64 DeleteLocation(Catalogue& catalogue, const QString& location)
{
    Table& table = *catalogue.tMp3;
    // Declared outside the block, so that the busy window stays up until the buffers are written
    // too.
    const auto busy = openProgress(QStringLiteral("Deleting..."), BusyClip::DeleteFile);
    qint64 deleted = 0;
    {
        ControlsGuard controls(table);
        deleted = table.deleteWhereEqual(QStringLiteral("Where"), location,
                                         [&busy] { busy->keepPainting(); });
    }
    table.flushBuffers();
    return deleted;
}

bool AskDeleteAll()
{
    const QString answer = prompter().inputBox(
        QStringLiteral("KILL Vantuna"),
        QStringLiteral("Type in the word KILL to DELETE ALL RECORDS!"), QString());
    // "kill" and "Kill" pass; "KILL " with a blank does not, as nothing is trimmed.
    return upcasedAtoZ(answer) == QLatin1String("KILL");
}

void DeleteAll(Catalogue& catalogue)
{
    Table& table = *catalogue.tMp3;
    // A record still being edited is saved rather than lost should the emptying fail.
    table.checkBrowseMode();
    {
        // The grid shows the empty catalogue once it is open again, not the closed one between.
        ControlsGuard controls(table);
        // Declared after controls and so destroyed before it: the table is open again by the time
        // the grid's updates resume.
        ReopenGuard reopen(table);
        table.close();
        table.setExclusive(true);
        table.emptyTableQuickly();
        table.setExclusive(false);
        table.open();
    }
    table.flushBuffers();
}

std::optional<std::pair<QString, QString>> AskReplaceLocation()
{
    QString oldLocation;
    if (!prompter().inputQuery(QStringLiteral("Replace Location..."),
                               QStringLiteral("Location value to replace ?"), oldLocation))
        return std::nullopt;
    // Cancel at this second question drops the first answer as well.
    QString newLocation;
    if (!prompter().inputQuery(QStringLiteral("Replace with..."),
                               QStringLiteral("Replace \"") + oldLocation +
                                   QStringLiteral("\" with...?"),
                               newLocation))
        return std::nullopt;
    return std::make_pair(oldLocation, newLocation);
}

qint64 ReplaceLocation(Catalogue& catalogue, const QString& oldLocation, const QString& newLocation)
{
    Table& table = *catalogue.tMp3;
    ControlsGuard controls(table);
    return table.replaceWhereEqual(QStringLiteral("Where"), oldLocation, newLocation);
}

} // namespace vantuna
