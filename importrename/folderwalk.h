#pragma once

#include <QString>
#include <QSet>
#include <QStringList>

#include <functional>

namespace vantuna {

struct FolderContents;
struct MainState;
class Progress;

// The name of the last folder of a path that ends in the separator: "/music/Pop/" gives "Pop",
// a root gives the root itself, an empty path an empty text.
QString LastFolderName(const QString& path);

// The folder text as the runs keep it: native separators, ending in the separator.
QString WithClosingSeparator(const QString& folder);

// The entries of one folder that a walk visits as files, in the order the folder read gives
// them: names matching "*.mp3" in any case, hidden ones too, regular files and folders (also
// reached by a link), and with danglingLinks links that lead nowhere (the import stores them
// without header or tag; a rename step would fail on reading their tag). Pipes, sockets and
// devices, also behind a link, are passed over: reading one would hang the run. Names that are
// no valid UTF-8 are passed over too; passedOver, when given, counts those that the walk would
// have visited as a file or a folder.
QStringList ListWalkedEntries(const FolderContents& contents, bool danglingLinks,
                              int* passedOver = nullptr);

// Depth-first walk over the folder tree below the current folder, shared by the import and the
// renaming runs. Each folder's walked entries are listed completely before the first is
// visited (a visit may rename its file), then its sub-folders follow one by one, each
// completely. CurrentFolder is the folder in work, which is also the current folder, whenever
// the action runs. A folder that this walk already entered (a link back up the tree, or a
// second way to one folder) is not entered again. A folder below the start that the user may
// not enter or read is passed over and counted; one that is gone, or a start folder that
// cannot be entered, ends the walk with the error. The walk stops as soon as SeparatorChoice
// is 3; however it ends, also by an error, the start folder is the current folder afterwards.
class FolderWalk
{
public:
    using FileAction = std::function<void(const QString& name)>;

    FolderWalk(MainState& state, Progress& busy, bool danglingLinks)
        : m_state(state), m_busy(busy), m_danglingLinks(danglingLinks)
    {
    }

    void run(const FileAction& visit);

    // The names that the program cannot name (no valid UTF-8) which the walk passed over,
    // files and folders, and the first folder that held one.
    int passedOver() const { return m_passedOver; }
    const QString& firstPassedOverFolder() const { return m_firstPassedOverFolder; }
    // The folders it could not enter or read, and the first of them.
    int refusedFolders() const { return m_refusedFolders; }
    const QString& firstRefusedFolder() const { return m_firstRefusedFolder; }

private:
    void WalkFolder(const QString& folder, const FileAction& visit);
    bool stopped() const;
    void refused(const QString& folder);

    MainState& m_state;
    Progress& m_busy;
    bool m_danglingLinks;
    QSet<QString> m_entered; // canonical paths
    int m_passedOver = 0;
    QString m_firstPassedOverFolder;
    int m_refusedFolders = 0;
    QString m_firstRefusedFolder;
};

// Tells the user, in one message at the end of a run, how many names it passed over because
// they are no valid UTF-8 and the folder of the first, and how many folders it could not open
// and the first of them; nothing when there were none.
void ReportPassedOver(int count, const QString& firstFolder, int refusedFolders = 0,
                      const QString& firstRefusedFolder = {});

} // namespace vantuna
