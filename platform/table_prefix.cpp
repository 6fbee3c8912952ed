#include "platform/table.h"

#include "platform/table_p.h"

#include <QHash>

namespace vantuna {

using namespace tabledetail;

namespace {

// Every character that folds to `folded`, the characters NOCASE already takes as one (A to Z
// beside a to z) counted once.
const QList<uint>& foldsTo(uint folded)
{
    static const QHash<uint, QList<uint>> others = [] {
        QHash<uint, QList<uint>> map;
        for (uint c = 0; c <= 0x10FFFF; ++c) {
            const uint f = QChar::toCaseFolded(c);
            if (f != c && !(c >= U'A' && c <= U'Z'))
                map[f] << c;
        }
        return map;
    }();
    static const QList<uint> none;
    const auto it = others.constFind(folded);
    return it == others.constEnd() ? none : *it;
}

bool beginsFolded(const QString& value, const QList<uint>& folded)
{
    const QList<uint> chars = value.toUcs4();
    if (chars.size() < folded.size())
        return false;
    for (qsizetype i = 0; i < folded.size(); ++i)
        if (QChar::toCaseFolded(chars.at(i)) != folded.at(i))
            return false;
    return true;
}

// Ranges worth a seek each: beyond them the rest of the prefix is compared row by row.
constexpr qsizetype MaxRanges = 64;

} // namespace

bool Table::locateFoldedPrefix(const QString& field, const QString& prefix)
{
    requireActive();
    checkBrowseMode();
    const int fi = fieldIndex(field);
    if (fi < 0)
        throw TableError(QStringLiteral("Field '%1' not found").arg(field));
    if (m_schema.fields.at(fi).type != FieldType::String || prefix.isEmpty())
        return locate({field}, {prefix}, loCaseInsensitive | loPartialKey);

    QList<uint> folded = prefix.toUcs4();
    for (uint& c : folded)
        c = QChar::toCaseFolded(c);
    // The index compares only A to Z without case, so a letter with other case forms puts its
    // matches in one range of the index per form: the first match in the order is the first
    // of the first matches of those ranges.
    QStringList starts{QString()};
    qsizetype seeked = 0;
    for (; seeked < folded.size(); ++seeked) {
        QList<uint> forms{folded.at(seeked)};
        forms += foldsTo(folded.at(seeked));
        if (starts.size() * forms.size() > MaxRanges)
            break;
        QStringList longer;
        for (const QString& start : std::as_const(starts))
            for (const char32_t form : std::as_const(forms))
                longer << start + QString::fromUcs4(&form, 1);
        starts = longer;
    }

    const OrderSpec spec =
        orderSpec(m_schema, m_indexName, [this](const QString& f) { return fieldIndex(f); });
    const QString order = spec.columns.join(QStringLiteral(", "));
    const QString table = quoted(baseName(m_fileName));
    const QString col = quoted(field);
    QSqlQuery& range = d->query(QStringLiteral("SELECT rowid, %1 FROM %2 WHERE %1 >= ? AND %1 < ? "
                                               "ORDER BY %3")
                                    .arg(col, table, order));
    QList<qint64> hits;
    for (const QString& start : std::as_const(starts)) {
        range.bindValue(0, start);
        range.bindValue(1, start + QString::fromUcs4(U"\U0010FFFF"));
        execOrThrow(range, m_fileName);
        while (range.next()) {
            if (seeked == folded.size() || beginsFolded(range.value(1).toString(), folded)) {
                hits << range.value(0).toLongLong();
                break;
            }
        }
        range.finish();
    }
    if (hits.isEmpty())
        return false;
    qint64 first = hits.first();
    if (hits.size() > 1) {
        QStringList marks(hits.size(), QStringLiteral("?"));
        QSqlQuery& pick = d->query(QStringLiteral("SELECT rowid FROM %1 WHERE rowid IN (%2) "
                                                  "ORDER BY %3 LIMIT 1")
                                       .arg(table, marks.join(u','), order));
        for (qsizetype i = 0; i < hits.size(); ++i)
            pick.bindValue(int(i), hits.at(i));
        execOrThrow(pick, m_fileName);
        if (pick.next())
            first = pick.value(0).toLongLong();
        pick.finish();
    }
    return gotoRowId(first);
}

} // namespace vantuna
