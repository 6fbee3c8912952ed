#pragma once

#include "catalogue/columns.h"
#include "platform/table.h"

#include <QObject>
#include <QStringList>

#include <array>
#include <memory>

namespace vantuna {

// The catalogue, settings and undo tables with their field components, and the routines of the
// main window that work on them without a widget.
class Catalogue : public QObject
{
    Q_OBJECT
public:
    // Paths, the undo log and the retained folders hold whole paths: without 8.3 names a path
    // cut to the old widths would lose the file.
    static constexpr int PathWidth = 4096;

    static TableSchema mp3Schema();
    static TableSchema setupSchema();
    static TableSchema undoRenSchema();

    explicit Catalogue(const QString& programFolder, QObject* parent = nullptr);
    ~Catalogue() override;

    const QString& programFolder() const { return m_folder; }

    // First run: the program folder, the three tables and the template file, each only where
    // it is missing; nothing that exists is touched.
    void CreateMissingFiles();

    // Opens the catalogue, then the settings, once the missing files have been created.
    void OpenTables();
    // How every run starts: Artist order on the first record, no find text, and the retained
    // folders that can no longer be entered blanked in the posted settings record.
    void StartUpOrder();
    void BlankRetainedFolders();

    void ApplySortOrder();
    // Sorts by column. SortColumn changes only once the table follows it: a post refused on
    // leaving the record keeps the order in force, and Jump and the report go on asking for it.
    void SortBy(std::uint8_t column);
    // Adds folder to the retained folders unless it is already one of them (exact comparison);
    // true when it was added.
    bool RememberFolder(const QString& folder);
    QStringList RetainedFolders() const;
    // The setting AT: artist and title swapped after a template match.
    bool SwapArtistTitle() const;

    Table* tMp3 = nullptr;
    Table* tSetup = nullptr;
    Table* tUndoRen = nullptr;
    std::unique_ptr<DataSource> dsMp3;
    std::unique_ptr<DataSource> dsSetup;
    std::unique_ptr<DataSource> dsUndoRen;

    Field* tMp3Title = nullptr;
    Field* tMp3Where = nullptr;
    Field* tMp3Artist = nullptr;
    Field* tMp3Path = nullptr;
    Field* tMp3Genre = nullptr;
    Field* tMp3Album = nullptr;
    Field* tMp3Year = nullptr;
    Field* tMp3Time = nullptr;
    Field* tMp3Bitrate = nullptr;
    Field* tMp3Freq = nullptr;
    Field* tMp3Comment = nullptr;
    Field* tMp3Size = nullptr;

    Field* tSetupLd1 = nullptr;
    Field* tSetupLd2 = nullptr;
    Field* tSetupLd3 = nullptr;
    Field* tSetupLd4 = nullptr;
    Field* tSetupLd5 = nullptr;
    Field* tSetupDecoder = nullptr;
    Field* tSetupDecSw = nullptr;
    Field* tSetupRenRC = nullptr;
    Field* tSetupRenCT = nullptr;
    Field* tSetupRenT = nullptr;
    Field* tSetupAT = nullptr;
    Field* tSetupAscRB = nullptr;
    Field* tSetupAscST = nullptr;
    Field* tSetupHtmlLink = nullptr;
    Field* tSetupHtmlSt = nullptr;
    Field* tSetupPrintF = nullptr;

    Field* tUndoRenF = nullptr;

    // The current sort order, a TCatalogueColumn; Artist from start-up on.
    std::uint8_t SortColumn = 0;
    QString SearchText;

    std::array<Field*, 5> retainedFolderFields() const;

private:
    void bindFields();
    QString m_folder;
};

} // namespace vantuna
