#pragma once

#include "platform/fileopen.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace vantuna {

// The one order of every sorted template list: letters compared without regard to case, ties
// broken by the exact text so that the order is total. A stored template position (the
// setting RenT, the rename option TemplateIndex) is a position in this order.
bool TemplateLess(const QString& a, const QString& b);
void SortTemplates(QStringList& templates);

// The lines of a template file's contents, split at CR, LF or CR LF; UTF-8, or ISO 8859-1 when
// the bytes are no valid UTF-8 (a file of an older version). A line end at the very end does
// not start another, empty, template.
QStringList SplitTemplateLines(const QByteArray& contents);

// The file "template" of the program folder, sorted; IoError when it cannot be read.
QStringList LoadTemplateList(const QString& programFolder);

// The template list of one program folder, read from its file again only when the file has
// changed since the last read (size, time, or saved anew), so that an edit made in Setup is
// seen by the next file without reading the file for every file.
class TemplateListFile
{
public:
    // IoError, as LoadTemplateList, when the file cannot be read.
    const QStringList& load(const QString& programFolder);

private:
    QString m_folder;
    FileStamp m_stamp;
    FolderHandle m_programFolder;
    QStringList m_templates;
};

// Splits name by the first template of the list that fits it. The three pieces are those of
// the last template examined; ParsedArtist and ParsedTitle change only when one fits. With AT
// set, artist and title are exchanged.
bool MatchTemplate(const QStringList& TemplateList, const QString& name, bool AT,
                   QString& TemplatePrefix, QString& TemplateSeparator, QString& TemplateSuffix,
                   QString& ParsedArtist, QString& ParsedTitle);

} // namespace vantuna
