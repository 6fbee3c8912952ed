#pragma once

#include <QString>

namespace vantuna {

class Catalogue;

// The undo log of renames, "undoRen.db": read from its first record on, the pairs of the most
// recent rename first, each pair the new full path and then the old one.
class UndoLog
{
public:
    explicit UndoLog(Catalogue& catalogue) : m_catalogue(catalogue) {}

    // Empties the log and leaves it open (exclusive use for the emptying only). A table that
    // cannot be emptied raises TableError.
    void Clear();
    // Logs one rename, ahead of the pairs before it, committed.
    void WritePair(const QString& oldPath, const QString& newPath);
    // Renames a file, its pair committed first: a run killed in between leaves a pair whose
    // undo finds nothing to move, never a renamed file that Undo cannot reach. A move that
    // fails takes its pair out again. True when the file moved.
    bool MoveLogged(const QString& oldPath, const QString& newPath);

    struct UndoResult
    {
        int pairs = 0;
        int failed = 0;
    };
    // Renames every logged new path back to its old path in reading order, so that the last
    // rename is undone first and chains unwind; a failure does not stop the others, and nothing
    // is ever replaced. The log itself stays.
    UndoResult Undo();

private:
    void DropNewestPair();

    Catalogue& m_catalogue;
};

// A run over many files commits a pair for each; copying the log into its file less often saves
// most of the waits for the disk, and holding the file locked for the run saves the lock calls
// of every commit. Every pair stays committed either way, and the lock goes with the guard, so
// that other programs can read the log afterwards. Made after the log is emptied, which opens
// it afresh.
class UndoRunGuard
{
public:
    explicit UndoRunGuard(Catalogue& catalogue);
    ~UndoRunGuard();
    UndoRunGuard(const UndoRunGuard&) = delete;
    UndoRunGuard& operator=(const UndoRunGuard&) = delete;

private:
    static constexpr int RunCheckpointPages = 10000; // 40 MB of log at most
    Catalogue& m_catalogue;
};

} // namespace vantuna
