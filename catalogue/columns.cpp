/*
 * Holds the texts and print widths that belong to the catalogue columns. Rows follow
 * ColumnTableRow and entries follow TCatalogueColumn, so a change to either enum must be made here
 * at the same position.
 */
#include "catalogue/columns.h"

namespace vantuna {

#define S QStringLiteral
// For colLocation, row FieldCaptions gives "Location" for the user, while SortFieldNames gives the
// table's field name "Where".
const std::array<std::array<QString, CatalogueColumnCount>, 6> ColumnTable = {{
    {S("Title"), S("Artist"), S("Location"), S("Album"), S("Genre"), S("Year"), S("Time"),
     S("Bitrate"), S("Frequency"), S("Size"), S("Comment")},
    {QString(), S("i_Artist"), S("i_Where"), S("i_Album"), S("i_Genre"), S("i_Year"), S("i_Time"),
     S("i_Bitrate"), S("i_Freq"), S("i_Size"), S("i_Comment")},
    {S("Title"), S("Artist"), S("Where"), S("Album"), S("Genre"), S("Year"), S("Time"),
     S("Bitrate"), S("Freq"), S("Size"), S("Comment")},
    {S("1"), S("2"), S("3"), S("4"), S("5"), S("6"), S("7"), S("8"), S("9"), S("A"), S("B")},
    {S("query1.Title"), S("query1.Artist"), S("query1.Where"), S("query1.Album"),
     S("query1.Genre"), S("query1.Year"), S("query1.Time"), S("query1.Bitrate"),
     S("query1.Freq"), S("query1.Size"), S("query1.Comment")},
    {S("Title"), S("Artist"), S("Location"), S("Album"), S("Genre"), S("Yr"), S("Time"),
     S("Bitr"), S("Fq"), S("Size"), S("Comment")},
}};
#undef S

// Indexed by TCatalogueColumn too: entry 0 is Title with 35, entry 3 is Album with 23.
const std::array<std::uint8_t, CatalogueColumnCount> PrintFieldWidths = {35, 25, 10, 23, 14, 4,
                                                                         8,  4,  3,  10, 23};

} // namespace vantuna
