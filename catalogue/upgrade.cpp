#include "catalogue/upgrade.h"

#include "catalogue/catalogue.h"
#include "platform/errors.h"
#include "platform/guards.h"
#include "platform/prompter.h"
#include "platform/text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <filesystem>
#include <system_error>

namespace vantuna {

namespace {

const QString OldName = QStringLiteral("mp3.db");
const QString NewName = QStringLiteral("mp3new.db");
// The finished copy of mp3new.db on its way to becoming mp3.db; a crash may leave them behind.
const QString StagedNew = QStringLiteral("mp3new.tmp");
const QString StagedOld = QStringLiteral("mp3.tmp");

TableSchema oldSchema()
{
    TableSchema s;
    s.fields = {FieldDef{QStringLiteral("Title"), FieldType::String, 50, false},
                FieldDef{QStringLiteral("Artist"), FieldType::String, 40, false},
                FieldDef{QStringLiteral("Where"), FieldType::String, 10, false},
                FieldDef{QStringLiteral("Path"), FieldType::String, 79, false}};
    // Only read, once, in an order: the old file need hold no index of ours.
    s.indexes << IndexDef{
        QString(),
        {QStringLiteral("Title"), QStringLiteral("Artist"), QStringLiteral("Where")},
        false};
    return s;
}

void removeWithCompanions(const QString& path)
{
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        QFile::remove(path + QLatin1String(suffix));
}

// A closed table must have nothing left in a write-ahead log: a log left beside a file that
// is then replaced would be read into the new file.
void requireNoLog(const QString& path)
{
    const QFileInfo wal(path + QStringLiteral("-wal"));
    if (wal.exists() && wal.size() > 0)
        throw TableError(QStringLiteral("Table %1 is in use by another program")
                             .arg(QDir::toNativeSeparators(path)));
    QFile::remove(path + QStringLiteral("-wal"));
    QFile::remove(path + QStringLiteral("-shm"));
}

// The file's name without its folder and extension, from a path of either system.
QString nameFromPath(const QString& path)
{
    const qsizetype slash = qMax(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    QString name = path.mid(slash + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot > 0)
        name.truncate(dot);
    return name;
}

// Replaces target by source in one step: at every moment target is the old file or the new.
void replaceFile(const QString& source, const QString& target)
{
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(source.toStdU16String()),
                            std::filesystem::path(target.toStdU16String()), error);
    if (error)
        throw TableError(QStringLiteral("Cannot replace %1: %2")
                             .arg(QDir::toNativeSeparators(target),
                                  QString::fromLocal8Bit(error.message().c_str())));
}

// The unique key of the current layout as the engine compares it: only A to Z fold.
QByteArray foldedKey(const QString& title, const QString& artist, const QString& where)
{
    QByteArray key = (title + QChar(1) + artist + QChar(1) + where).toUtf8();
    for (char& c : key)
        if (c >= 'A' && c <= 'Z')
            c = char(c + 32);
    return key;
}

void copyRecords(Table& from, Table& to, UpgradeView& view)
{
    Field* title = to.fieldByName(QStringLiteral("Title"));
    Field* artist = to.fieldByName(QStringLiteral("Artist"));
    Field* where = to.fieldByName(QStringLiteral("Where"));
    Field* path = to.fieldByName(QStringLiteral("Path"));
    const int iTitle = from.fieldIndex(QStringLiteral("Title"));
    const int iArtist = from.fieldIndex(QStringLiteral("Artist"));
    const int iWhere = from.fieldIndex(QStringLiteral("Where"));
    const int iPath = from.fieldIndex(QStringLiteral("Path"));
    struct Texts
    {
        QString title, artist, where, path;
    };
    // The catalogue refuses a record without Artist, and a Title is what the grid shows: an
    // empty one takes the file's name, so the record is kept and the run can finish.
    const auto textsOf = [&](const Table::Row& row) {
        Texts r{row.values.at(iTitle).toString(), row.values.at(iArtist).toString(),
                row.values.at(iWhere).toString(), row.values.at(iPath).toString()};
        if (r.title.isEmpty())
            r.title = nameFromPath(r.path);
        if (r.artist.isEmpty())
            r.artist = nameFromPath(r.path);
        if (r.artist.isEmpty())
            r.artist = r.title.isEmpty() ? QStringLiteral("Unknown") : r.title;
        return r;
    };
    const auto storedKey = [&](const QString& t, const Texts& r) {
        return foldedKey(leftChars(t, title->size()), leftChars(r.artist, artist->size()),
                         leftChars(r.where, where->size()));
    };
    // The old table told apart texts that differ only in letter case; the current unique
    // index does not, so a second such record takes a number after its Title. The number must
    // be free among all the old records, not only those copied before it: a later record may
    // hold that Title itself.
    QSet<QByteArray> oldKeys;
    from.walk([&](const Table::Row& row) {
        const Texts r = textsOf(row);
        oldKeys.insert(storedKey(r.title, r));
        return true;
    });
    QSet<QByteArray> used;
    ControlsGuard controls(to);
    PostGroupGuard groups(to);
    from.walk([&](const Table::Row& row) {
        view.step();
        const Texts r = textsOf(row);
        QString t = r.title;
        QByteArray key = storedKey(t, r);
        for (int n = 2; used.contains(key) || (n > 2 && oldKeys.contains(key)); ++n) {
            const QString suffix = QStringLiteral(" (%1)").arg(n);
            t = leftChars(r.title, qMax(0, title->size() - int(suffix.size()))) + suffix;
            key = storedKey(t, r);
        }
        used.insert(key);
        to.append();
        artist->setAsString(r.artist);
        title->setAsString(t);
        where->setAsString(r.where);
        path->setAsString(r.path);
        try {
            to.post();
        } catch (...) {
            to.cancel();
            throw;
        }
        return true;
    });
    groups.finish();
}

} // namespace

UpgradeOutcome UpgradeCatalogue(const QString& programFolder, UpgradeView& view)
{
    const QDir folder(programFolder);
    // Left by a run that was stopped before the new catalogue was put in place.
    removeWithCompanions(folder.filePath(StagedNew));
    removeWithCompanions(folder.filePath(StagedOld));

    Table tmp3(programFolder, OldName, oldSchema());
    Table tmp3new(programFolder, NewName, Catalogue::mp3Schema());

    if (tmp3.fieldDefCount() >= CurrentLayoutFieldCount) {
        tmp3new.deleteTable();
        view.setCaption(QStringLiteral("No Upgrade needed"));
        return UpgradeOutcome::NotNeeded;
    }
    tmp3.open();
    // A run stopped part way left records here: start again from empty.
    tmp3new.setExclusive(true);
    tmp3new.open();
    tmp3new.emptyTable();

    prompter().messageDlg(QStringLiteral("Ready to Upgrade Vantuna.  Only Artist, Title and "
                                         "Location will be kept.  All Mp3's can be refreshed "
                                         "later on."),
                          MsgType::Information, mbOK);
    view.setCaption(QStringLiteral("Upgrading Vantuna..."));
    view.setProgressMax(int(qMin<qint64>(tmp3.recordCount(), INT_MAX)));
    copyRecords(tmp3, tmp3new, view);

    view.setCaption(QStringLiteral("Finalizing Upgrade..."));
    tmp3new.flushBuffers();
    tmp3new.close();
    tmp3.close();

    // mp3.db stays the old catalogue, with its trigger beside it, until the one rename below.
    const QString newPath = folder.filePath(NewName);
    requireNoLog(newPath);
    if (!QFile::copy(newPath, folder.filePath(StagedNew)))
        throw TableError(QStringLiteral("Cannot copy %1").arg(QDir::toNativeSeparators(newPath)));
    Table staged(programFolder, StagedNew, Catalogue::mp3Schema());
    staged.renameTable(StagedOld); // the table inside becomes "mp3"; committed to disk
    requireNoLog(folder.filePath(OldName));
    replaceFile(folder.filePath(StagedOld), folder.filePath(OldName));
    // A crash before this line leaves the trigger beside a current catalogue: the next start
    // only deletes it.
    tmp3new.deleteTable();
    view.setCaption(QStringLiteral("Upgrade Successful"));
    return UpgradeOutcome::Upgraded;
}

} // namespace vantuna
