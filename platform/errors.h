#pragma once

#include <QString>

#include <stdexcept>

namespace vantuna {

// Failures that are not tested for travel as exceptions up to the application's error box.
class Error : public std::runtime_error
{
public:
    explicit Error(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

// A failed open, seek, read, write or erase of a file.
class IoError : public Error
{
public:
    using Error::Error;
};

// A failure of the table layer or the database engine.
class TableError : public Error
{
public:
    // What the engine refused, where a caller tells it apart; the message says it to the user.
    enum class Kind
    {
        Other,
        KeyViolation, // a unique key already holds the record's key
        InUse,        // another program holds the file
    };
    explicit TableError(const QString& message, Kind kind = Kind::Other)
        : Error(message), m_kind(kind)
    {
    }
    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

// A text that does not convert to the number asked for.
class ConvertError : public Error
{
public:
    using Error::Error;
};

// Ends an operation silently: its clean-up runs, no message is shown.
class AbortError : public Error
{
public:
    AbortError() : Error(QStringLiteral("Operation aborted")) {}
};

} // namespace vantuna
