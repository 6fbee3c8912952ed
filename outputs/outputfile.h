#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringEncoder>
#include <QStringView>

namespace vantuna {

// A file the program writes (an export, a playlist), created afresh or emptied, written through
// a buffer. Texts go out as UTF-8 and lines end with CR LF. A failed create or write raises
// IoError; the file is closed however the writer goes, and what was written before a failure
// stays in it.
class OutputFile
{
public:
    explicit OutputFile(const QString& path);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    void write(QStringView text);
    void writeLine(QStringView text = {});
    void writeBytes(const char* data, qsizetype size);
    // Writes out what is buffered and closes; IoError when that fails.
    void close();

private:
    void flushBuffer();
    [[noreturn]] void fail();

    QFile m_file;
    QByteArray m_buffer;
    QStringEncoder m_utf8{QStringEncoder::Utf8};
};

} // namespace vantuna
