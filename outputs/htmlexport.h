#pragma once

#include <QString>

namespace vantuna {

class Catalogue;

// The target of a title's link to its file: the prefix (the setting HtmlSt) and the file's name,
// percent-encoded. A prefix that is a URL or a relative folder is kept as the start of the
// target; a local folder, or no prefix at all (the file where it lies), gives a file: URL.
QString HtmlLinkTarget(const QString& prefix, const QString& path);

// Writes the page of the catalogue's records in the current order, only those whose Location is
// exactly location when it is not empty. With the setting HtmlLink on, the title of a record
// whose file is there links to it. Every text is escaped; the page is UTF-8.
void ExportHtml(Catalogue& catalogue, const QString& path, const QString& location);

} // namespace vantuna
