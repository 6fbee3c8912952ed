#pragma once

#include <QString>
#include <QSet>
#include <QStringList>

#include <functional>

namespace vantuna {

struct MainState;
class Progress;

// The name of the last folder of a path that ends in the separator: "/music/Pop/" gives "Pop",
// a root gives the root itself, an empty path an empty text.
QString LastFolderName(const QString& path);

// The folder text as the runs keep it: native separators, ending in the separator.
QString WithClosingSeparator(const QString& folder);

// The entries of one folder that a walk visits as files, in the order the folder read gives
// them: names matching "*.mp3" in any case, hidden ones too, regular files (also reached by a
// link) and folders. Pipes, sockets, devices and dangling links are passed over: reading one
// would hang or fail the run.
QStringList ListWalkedEntries(const QString& folder);

// Depth-first walk over the folder tree below the current folder, shared by the import and the
// renaming runs. Each folder's walked entries are listed completely before the first is
// visited (a visit may rename its file), then its sub-folders follow one by one, each
// completely. CurrentFolder is the folder in work, which is also the current folder, whenever
// the action runs. A folder that this walk already entered (a link back up the tree, or a
// second way to one folder) is not entered again. The walk stops as soon as SeparatorChoice
// is 3; however it ends, also by an error, the start folder is the current folder afterwards.
class FolderWalk
{
public:
    using FileAction = std::function<void(const QString& name)>;

    FolderWalk(MainState& state, Progress& busy) : m_state(state), m_busy(busy) {}

    void run(const FileAction& visit);

private:
    void WalkFolder(const QString& folder, const FileAction& visit);
    bool stopped() const;

    MainState& m_state;
    Progress& m_busy;
    QSet<QString> m_entered; // canonical paths
};

} // namespace vantuna
