#pragma once

#include <QString>

namespace vantuna {

class Catalogue;
class DBGrid;

// The catalogue grid's twelve columns: titles, widths, alignment, the Size format and the
// read-only ":)" column.
void ConfigureCatalogueGrid(DBGrid* grid, Catalogue& catalogue);

// "###,###,###,###": digit groups, no decimals, 0 shown empty.
QString FormatSizeField(double size);

} // namespace vantuna
