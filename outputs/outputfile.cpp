/*
 * Gathers encoded text and raw bytes in memory and passes them to the file in blocks of 256 KiB or
 * more. A write that falls short ends in fail(), which closes the file and throws. Writers have to
 * call close() themselves: the destructor also writes the rest, but silently.
 */
#include "outputs/outputfile.h"

#include "platform/errors.h"

#include <QDir>

namespace vantuna {

namespace {

constexpr qsizetype BufferSize = 1 << 18;

} // namespace

OutputFile::OutputFile(const QString& path) : m_file(path)
{
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw IoError(QStringLiteral("Cannot create %1: %2")
                          .arg(QDir::toNativeSeparators(path), m_file.errorString()));
    // The extra 4096 bytes hold a short text that carries the buffer past the threshold, without a
    // reallocation.
    m_buffer.reserve(BufferSize + 4096);
}

OutputFile::~OutputFile()
{
    if (!m_file.isOpen())
        return;
    // Leaving through a failure: keep what can still be kept, report nothing more.
    if (!m_buffer.isEmpty())
        m_file.write(m_buffer);
    m_file.close();
}

void OutputFile::write(QStringView text)
{
    const qsizetype used = m_buffer.size();
    // requiredSpace() is an upper bound, so the buffer is widened first and then cut back to where
    // the encoder stopped.
    m_buffer.resize(used + m_utf8.requiredSpace(text.size()));
    char* end = m_utf8.appendToBuffer(m_buffer.data() + used, text);
    m_buffer.truncate(end - m_buffer.constData());
    if (m_buffer.size() >= BufferSize)
        flushBuffer();
}

void OutputFile::writeLine(QStringView text)
{
    write(text);
    m_buffer.append("\r\n", 2);
    if (m_buffer.size() >= BufferSize)
        flushBuffer();
}

void OutputFile::writeBytes(const char* data, qsizetype size)
{
    m_buffer.append(data, size);
    if (m_buffer.size() >= BufferSize)
        flushBuffer();
}

void OutputFile::close()
{
    if (!m_file.isOpen())
        return;
    flushBuffer();
    if (!m_file.flush())
        fail();
    m_file.close();
    if (m_file.error() != QFileDevice::NoError)
        fail();
}

void OutputFile::flushBuffer()
{
    if (m_buffer.isEmpty())
        return;
    if (m_file.write(m_buffer) != m_buffer.size())
        fail();
    m_buffer.resize(0); // keeps the room
}

void OutputFile::fail()
{
    // Built before close(), which clears the file's error text.
    const QString message =
        QStringLiteral("Cannot write %1: %2")
            .arg(QDir::toNativeSeparators(m_file.fileName()), m_file.errorString());
    m_buffer.clear();
    m_file.close();
    throw IoError(message);
}

} // namespace vantuna
