#pragma once

#include <QString>

#include <array>
#include <cstdint>

namespace vantuna {

// The column numbering of every catalogue-wide operation (not the grid's own order).
enum TCatalogueColumn : std::uint8_t {
    colTitle = 0,
    colArtist,
    colLocation,
    colAlbum,
    colGenre,
    colYear,
    colTime,
    colBitrate,
    colFrequency,
    colSize,
    colComment,
};
inline constexpr int CatalogueColumnCount = 11;

enum ColumnTableRow { FieldCaptions = 0, SortIndexNames, SortFieldNames, PrintFieldCodes,
                      PrintQueryFields, PrintCaptions };

extern const std::array<std::array<QString, CatalogueColumnCount>, 6> ColumnTable;
extern const std::array<std::uint8_t, CatalogueColumnCount> PrintFieldWidths;

} // namespace vantuna
