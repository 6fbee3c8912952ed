#pragma once

#include "importrename/importprompts.h"

#include <QStringList>

#include <vector>

namespace vantuna {

class Catalogue;

// The file panel without a screen, for the benchmark and the tests: one folder, its listed
// names and a selection over them.
class FolderPanel final : public ImportFilePanel
{
public:
    FolderPanel(Catalogue& catalogue, const QString& folder, const QString& mask);

    QString folder() const override { return m_folder; }
    QString mask() const override { return m_mask; }
    int count() const override { return int(m_names.size()); }
    QString item(int row) const override { return m_names.at(row); }
    bool isSelected(int row) const override { return m_selected.at(size_t(row)); }
    qsizetype selectedCount() const override;
    void deselect(int row) override { m_selected.at(size_t(row)) = false; }
    void reread() override;
    void rememberFolder() override;
    int passedOver() const override { return m_passedOver; }

    void select(const QStringList& names);

private:
    Catalogue& m_catalogue;
    QString m_folder;
    QString m_mask;
    QStringList m_names;
    std::vector<bool> m_selected;
    int m_passedOver = 0;
};

} // namespace vantuna
