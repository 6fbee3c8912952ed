#pragma once

#include <QString>

class QPixmap;

namespace vantuna {

class Catalogue;
class DBGrid;

// The catalogue grid's twelve columns: titles, widths, alignment, the Size format and the
// read-only ":)" column.
void ConfigureCatalogueGrid(DBGrid* grid, Catalogue& catalogue);

// The grid's own marks, drawn over what the grid draws: smiley in the ":)" column when the
// record's file exists, a red Freq cell below 44 kHz. smiley must outlive the grid.
void InstallCellDrawing(DBGrid* grid, const QPixmap& smiley);

// "###,###,###,###": digit groups, no decimals, 0 shown empty.
QString FormatSizeField(double size);

} // namespace vantuna
