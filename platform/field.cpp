/*
 * Gives typed access to one column of a table. A field holds no value itself: it passes its index
 * to the table for the schema entry and for the value, and the typed setters all go through
 * setValue(). Data sources enter themselves in the table's list when made and leave it when
 * destroyed, so the table must outlive them.
 */
#include "platform/table.h"

#include "platform/table_p.h"
#include "platform/text.h"

namespace vantuna {

using namespace tabledetail;

// ---- DataSource ----

DataSource::DataSource(Table* table) : m_table(table)
{
    m_table->m_sources.push_back(this);
}

DataSource::~DataSource()
{
    std::erase(m_table->m_sources, this);
}

// ---- Field ----

const QString& Field::fieldName() const
{
    return m_table->m_schema.fields.at(m_index).name;
}

FieldType Field::dataType() const
{
    return m_table->m_schema.fields.at(m_index).type;
}

int Field::size() const
{
    return m_table->m_schema.fields.at(m_index).size;
}

bool Field::required() const
{
    return m_table->m_schema.fields.at(m_index).required;
}

QVariant Field::value() const
{
    return m_table->fieldValue(m_index);
}

void Field::setValue(const QVariant& value)
{
    m_table->setFieldValue(m_index, value);
}

bool Field::isNull() const
{
    const QVariant v = value();
    // An empty text counts as null too; for the other types a stored 0 or false is not null.
    if (dataType() == FieldType::String)
        return v.toString().isEmpty();
    return v.isNull();
}

void Field::clear()
{
    setValue(QVariant());
}

QString Field::asString() const
{
    const QVariant v = value();
    switch (dataType()) {
    case FieldType::Boolean:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case FieldType::Float:
        // Fifteen significant digits hide binary rounding: 0.1 + 0.2 gives "0.3".
        return QString::number(v.toDouble(), 'g', 15);
    default:
        return v.toString();
    }
}

void Field::setAsString(const QString& value)
{
    switch (dataType()) {
    case FieldType::String:
        setValue(value);
        return;
    case FieldType::Boolean:
        // Any text other than "true" in some letter case stores false, " true" and "1" included;
        // this branch throws nothing.
        setValue(value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0);
        return;
    case FieldType::Float: {
        bool ok = false;
        const QString t = value.trimmed();
        // A blank text stores 0, not null. It leaves ok false, which is why the test below asks
        // for emptiness as well.
        const double d = t.isEmpty() ? 0.0 : t.toDouble(&ok);
        if (!t.isEmpty() && !ok)
            throw ConvertError(
                QStringLiteral("'%1' is not a valid floating point value").arg(value));
        setValue(d);
        return;
    }
    case FieldType::Integer: {
        bool ok = false;
        const QString t = value.trimmed();
        // "3.5" and numbers beyond the range of int fail here and throw before anything is stored.
        const int i = t.isEmpty() ? 0 : t.toInt(&ok);
        if (!t.isEmpty() && !ok)
            throw ConvertError(QStringLiteral("'%1' is not a valid integer value").arg(value));
        setValue(i);
        return;
    }
    }
}

double Field::asFloat() const
{
    return value().toDouble();
}

void Field::setAsFloat(double value)
{
    setValue(value);
}

int Field::asInteger() const
{
    return value().toInt();
}

void Field::setAsInteger(int value)
{
    setValue(value);
}

bool Field::asBoolean() const
{
    return value().toBool();
}

void Field::setAsBoolean(bool value)
{
    setValue(value);
}

} // namespace vantuna
