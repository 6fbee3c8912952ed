/*
 * Keeps the listed names and one selection flag per name in two parallel containers, which
 * reread() replaces together, so a row number fits both.
 */
#include "importrename/folderpanel.h"

#include "catalogue/catalogue.h"
#include "platform/filelisting.h"

#include <algorithm>

namespace vantuna {

FolderPanel::FolderPanel(Catalogue& catalogue, const QString& folder, const QString& mask)
    : m_catalogue(catalogue), m_folder(normalizeFolder(folder)), m_mask(mask)
{
    reread();
}

qsizetype FolderPanel::selectedCount() const
{
    return std::count(m_selected.begin(), m_selected.end(), true);
}

void FolderPanel::reread()
{
    m_names = listMatchingFiles(m_folder, m_mask, &m_passedOver);
    m_selected.assign(size_t(m_names.size()), false);
}

void FolderPanel::rememberFolder()
{
    m_catalogue.RememberFolder(m_folder);
}

void FolderPanel::select(const QStringList& names)
{
    for (const QString& name : names) {
        // A name that is not listed gives -1 and is skipped; rows selected earlier stay selected.
        const qsizetype row = m_names.indexOf(name);
        if (row >= 0)
            m_selected[size_t(row)] = true;
    }
}

} // namespace vantuna
