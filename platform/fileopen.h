#pragma once

#include <QFile>
#include <QString>

namespace vantuna {

// Opens file (unbuffered) the way the MP3 readers and the tag writer need: a pipe or device
// that slipped past the listing must not hang the run, so the file is looked at without
// waiting first and only a regular file is opened; a folder, pipe, socket or device is refused.
// Returns the reason of a failure, empty on success.
QString openWithoutBlocking(QFile& file, QIODevice::OpenMode mode);

// One file opened once for reading, without waiting, so that a pipe or device never blocks
// the open. What it is and how long it is come from the open descriptor, so the header, the
// tag and the size all describe the same file, however it is renamed meanwhile.
class ReadOnlyFile
{
public:
    enum class Kind
    {
        Missing,    // no such file, also a link that leads nowhere
        Regular,    // open for reading
        Folder,     // found, but no file to read
        Other,      // a pipe, socket or device: found, never read
        Unreadable, // there, but the open was refused
    };

    explicit ReadOnlyFile(const QString& path);
    ~ReadOnlyFile();
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    const QString& path() const { return m_path; }
    Kind kind() const { return m_kind; }
    // What a file search finds: anything but a missing file.
    bool found() const { return m_kind != Kind::Missing; }
    // In bytes; 0 unless found.
    qint64 size() const { return m_size; }
    // Why the file cannot be read; empty for a regular file.
    const QString& failure() const { return m_failure; }

    // Up to length bytes from offset on, fewer near the end; IoError when the file is not
    // Regular or the read fails.
    qint64 readAt(qint64 offset, char* data, qint64 length);

private:
    QString m_path;
    Kind m_kind = Kind::Missing;
    qint64 m_size = 0;
    QString m_failure;
#ifdef Q_OS_UNIX
    int m_fd = -1;
#else
    QFile m_file;
#endif
};

// What tells one state of a file from the next without reading it: size, modification time
// and identity (a file saved anew under the same name is another file). Unset when the file
// cannot be looked at.
struct FileStamp
{
    bool valid = false;
    qint64 size = 0;
    qint64 modified = 0; // nanoseconds where the system keeps them
    quint64 identity = 0;
    quint64 device = 0;
    bool operator==(const FileStamp&) const = default;
};
FileStamp StampOf(const QString& path);

// A folder held open for looking at a file in it again and again (before every imported
// file): the system then walks one name rather than the folder's whole path each time.
class FolderHandle
{
public:
    FolderHandle() = default;
    explicit FolderHandle(const QString& folder);
    ~FolderHandle();
    FolderHandle(FolderHandle&& other) noexcept;
    FolderHandle& operator=(FolderHandle&& other) noexcept;
    FolderHandle(const FolderHandle&) = delete;
    FolderHandle& operator=(const FolderHandle&) = delete;
    const QString& folder() const { return m_folder; }
    bool isSet() const { return m_set; }
    FileStamp stampOf(const QString& name);

private:
    QString m_folder;
    bool m_set = false;
    int m_fd = -1; // where the folder could not be opened, names are looked at by whole path
};

} // namespace vantuna
