/*
 * Holds the constant tables of menus, menu entries and buttons, and hands them out as spans or by
 * lookup. Each row points to members of Tmp3db (a handler and the field for the widget) rather
 * than to objects, so the tables exist before any window and are bound to one when it is built.
 * Menu entries find their menu by its name, while buttons are looked up by the window field they
 * fill. Button pictures are named by a Glyph, which glyphIcon turns into an icon of the current
 * style or one painted here.
 */
#include "app/mp3main_commands.h"

#include "catalogue/columns.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStyle>

#include <cstring>

namespace vantuna {

namespace {

// Packs modifiers and key into the one int that the table's key column holds: Ctrl+F2 is
// 0x04000000 | 0x01000031 = 0x05000031. A key without modifiers, such as Qt::Key_F2, converts to
// int by itself and needs no call.
constexpr int key(QKeyCombination combination)
{
    return combination.toCombined();
}

using T = Tmp3db;
// Short names for the flags column. The flags are separate bits, so Checkable | Checked is 1 | 2 =
// 3 and has() can still test each one.
constexpr EntryFlags Checkable = EntryFlags::Checkable;
constexpr EntryFlags Checked = EntryFlags::Checked;
constexpr EntryFlags StartsDisabled = EntryFlags::StartsDisabled;

// The first column is the key that the rows of kMenuCommands refer to. The texts must match to the
// letter, as menuTitle compares them with strcmp.
const MenuTitle kMenuTitles[] = {
    {"File1", "&File", &T::fileMenu},
    {"Tools1", "&Vantuna", &T::toolsMenu},
    {"Sort1", "S&ort", &T::sortMenu},
    {"Help1", "&Help", &T::helpMenu},
};

// The order of rows is the order of entries within a menu. Rows that stop early get no flags and
// sort column -1. The tag is a threshold: SetEnabledByTag(x, 1) reaches tags 1 and 2, and a
// following call with level 2 corrects tag 2 alone. So with files selected that are not all fit
// for the mp3 commands, Delete1 (1) stays enabled and WritePlaylist1 (2) goes grey; tag 0 is left
// alone. The object name matters too, since UpdateFileButtons finds the commands locked on
// read-only drives by it. In the sort group just Artist starts checked.
const MenuCommand kMenuCommands[] = {
    {"File1", "Rename1", "&Rename", Qt::Key_F2, 1, "|Rename a File", &T::RenameClick,
     &T::renameEntry},
    {"File1", "ExtendedRename1", "&Extended Rename", key(Qt::CTRL | Qt::Key_F2), 1,
     "|Rename file(s) based on advanced criteria", &T::RenameClick, &T::extendedRenameEntry},
    {"File1", "RecursiveRename1", "Global Rename", key(Qt::CTRL | Qt::SHIFT | Qt::Key_F2), 0,
     "|Perform Extended Rename, by including current Folder and all Sub-folders",
     &T::globalRenameClick, &T::globalRenameEntry},
    {"File1", "UndoRename1", "&Undo Rename", key(Qt::CTRL | Qt::Key_Z), 0,
     "|Restore original filenames even after a multiple rename", &T::undoRenameClick,
     &T::undoRenameEntry, StartsDisabled},
    {"File1", "Delete1", "&Delete", key(Qt::SHIFT | Qt::Key_Delete), 1, "|Delete file(s)",
     &T::deleteFilesClick, &T::deleteEntry},
    {"File1", "PlayDblClick1", "&Play", 0, 1, "|Play selection(s)", &T::playClick, &T::playEntry},
    {"File1", "WritePlaylist1", "&Write Playlist", 0, 2,
     "|Write selections to a playlist file that can be loaded and played via the File Box",
     &T::writePlaylistClick, &T::writePlaylistEntry},
    {"File1", "DecodeL3Dec1", "Decode (&L3Dec)", 0, 2,
     "|Decode mp3's (with L3Dec) to a directory of your choice", &T::decodeClick, &T::decodeEntry},
    {"File1", "N3", nullptr, 0, 0, nullptr, nullptr, &T::fileMenuSeparator},
    {"File1", "Refresh1", "&Refresh", Qt::Key_F5, 0, "|Refresh the File List Box", &T::refreshClick,
     &T::refreshEntry},
    {"File1", "SelectAll1", "Select &All", key(Qt::CTRL | Qt::Key_A), 0, "|Select All files",
     &T::selectAllClick, &T::selectAllEntry},
    {"File1", "InfoandID3TagEditor1", "&Info and ID3 Tag Editor", key(Qt::CTRL | Qt::Key_I), 1,
     "|Info and ID3 Tag Editor", &T::infoClick, &T::infoEntry},
    {"File1", "ImporttoVantuna1", "&Import Files to Vantuna", 0, 0,
     "|Import to Vantuna (Dialog Box)", &T::importClick, &T::importEntry},
    {"File1", "N1", nullptr, 0, 0, nullptr, nullptr, &T::exitSeparator},
    {"File1", "Exit1", "E&xit", 0, 0, "|Exit Vantuna", &T::exitClick, &T::exitEntry},

    {"Tools1", "Jump1", "&Jump", Qt::Key_F4, 0,
     "|Jump to a field starting with character(s) you type in, depending on the Sort Order",
     &T::jumpClick, &T::jumpEntry},
    {"Tools1", "FindText1", "&Find Text", key(Qt::CTRL | Qt::Key_F), 0,
     "|Find ANY text in the Vantuna", &T::findTextClick, &T::findTextEntry},
    {"Tools1", "FindAgain1", "Find &Again", Qt::Key_F3, 0, "|Repeat the Text Find",
     &T::findAgainClick, &T::findAgainEntry},
    {"Tools1", "ReplaceWhere1", "&Replace Location", 0, 0,
     "|Replace a Location value throughout the Vantuna", &T::replaceLocationClick,
     &T::replaceLocationEntry},
    {"Tools1", "N4", nullptr, 0, 0, nullptr, nullptr, &T::exchangeSeparator},
    {"Tools1", "Importvnt1", "&Import Vnt", 0, 0,
     "|Import Vantuna data that was Exported by this program.  You will be prompted to enter a "
     "value for Location",
     &T::importVntClick, &T::importVntEntry},
    {"Tools1", "Exportvnt1", "&Export Vnt", 0, 0,
     "|Export a Vnt file (Vantuna Data File) that can be imported by someone else using "
     "Vantuna.  The Location field is not saved",
     &T::exportVntClick, &T::exportVntEntry},
    {"Tools1", "ExportHTML1", "Export &HTML", 0, 0,
     "|Export Vantuna to an HTML File (by Sort Order) - configure under Setup", &T::exportHtmlClick,
     &T::exportHtmlEntry},
    {"Tools1", "ExportASCII1", "Export &ASCII", 0, 0,
     "|Export Vantuna to an ASCII Text File (by Sort Order) - configure under Setup",
     &T::exportAsciiClick, &T::exportAsciiEntry},
    {"Tools1", "N5", nullptr, 0, 0, nullptr, nullptr, &T::reportSeparator},
    {"Tools1", "PrintPreview1", "&Print Preview", 0, 0,
     "|Preview a Report (by Sort Order) - configure under Setup", &T::printPreviewClick,
     &T::printPreviewEntry},

    {"Sort1", "SortByArtist1", "By &Artist", key(Qt::SHIFT | Qt::Key_F1), 0,
     "|Change Sort Order to Artist", &T::sortByArtistClick, &T::sortByArtistEntry,
     Checkable | Checked, colArtist},
    {"Sort1", "SortByTitle1", "By &Title", key(Qt::SHIFT | Qt::Key_F2), 0,
     "|Change Sort Order to Title", &T::sortByTitleClick, &T::sortByTitleEntry, Checkable,
     colTitle},
    {"Sort1", "SortByLocation1", "By &Location", key(Qt::SHIFT | Qt::Key_F3), 0,
     "|Change Sort Order to Location", &T::sortByLocationClick, &T::sortByLocationEntry, Checkable,
     colLocation},
    {"Sort1", "SortByAlbum1", "By &Album", key(Qt::SHIFT | Qt::Key_F4), 0,
     "|Change Sort Order to Album", &T::sortByAlbumClick, &T::sortByAlbumEntry, Checkable,
     colAlbum},
    {"Sort1", "SortByGenre1", "By &Genre", key(Qt::SHIFT | Qt::Key_F5), 0,
     "|Change Sort Order to Genre", &T::sortByGenreClick, &T::sortByGenreEntry, Checkable,
     colGenre},
    {"Sort1", "SortByYear1", "By &Year", key(Qt::SHIFT | Qt::Key_F6), 0,
     "|Change Sort Order to Year", &T::sortByYearClick, &T::sortByYearEntry, Checkable, colYear},
    {"Sort1", "SortByTime1", "By &Time", key(Qt::SHIFT | Qt::Key_F7), 0,
     "|Change Sort Order to Time", &T::sortByTimeClick, &T::sortByTimeEntry, Checkable, colTime},
    {"Sort1", "SortByBitrate1", "By &Bitrate", key(Qt::SHIFT | Qt::Key_F8), 0,
     "|Change Sort Order to Bitrate", &T::sortByBitrateClick, &T::sortByBitrateEntry, Checkable,
     colBitrate},
    {"Sort1", "SortByFrequency1", "By &Frequency", key(Qt::SHIFT | Qt::Key_F9), 0,
     "|Change Sort Order to Frequency", &T::sortByFrequencyClick, &T::sortByFrequencyEntry,
     Checkable, colFrequency},
    {"Sort1", "SortBySize1", "By &Size", key(Qt::SHIFT | Qt::Key_F10), 0,
     "|Change Sort Order to Size", &T::sortBySizeClick, &T::sortBySizeEntry, Checkable, colSize},
    {"Sort1", "SortByComment1", "By &Comment", key(Qt::SHIFT | Qt::Key_F11), 0,
     "|Change Sort Order to Comment", &T::sortByCommentClick, &T::sortByCommentEntry, Checkable,
     colComment},

    // Setup acts at once: an entry on the menu bar without a menu of its own.
    {nullptr, "SetupM", "&Setup", 0, 0, "", &T::setupClick, &T::setupEntry},

    // A checkable entry inverts its own check mark when it is chosen.
    {"Help1", "Hints1", "&Hints", 0, 0, "|Toggle the Hints System", nullptr, &T::hintsEntry,
     Checkable | Checked},
    {"Help1", "Properties1", "&Properties", key(Qt::CTRL | Qt::Key_F1), 0,
     "|Bring up a Properties Box", &T::propertiesClick, &T::propertiesEntry},
    {"Help1", "About1", "&About", 0, 0, "|About Vantuna", &T::aboutClick, &T::aboutEntry},
};

// Exactly one of the last two columns is set in each row, and that tells a push button from a
// speed button. Handlers are the same functions the menu uses, so a button and its menu entry
// cannot drift apart. The tag works as in kMenuCommands and has to agree with the matching entry
// there, for example 2 for both BitBtn10 and WritePlaylist1. The hint of BitBtn6 is just the
// starting text; findAgainMouseMove puts the search text in front of the bar.
const ButtonCommand kButtonCommands[] = {
    // The file commands beside the file list
    {"Rename", "&Rename", 1,
     "|Rename one file, or bring up an Extended Rename Box if many files are selected",
     Glyph::Rename, &T::RenameClick, &T::Rename, nullptr},
    {"BitBtn8", "&Play", 1, "|Play selection(s)", Glyph::Play, &T::playClick, &T::playButton,
     nullptr},
    {"BitBtn10", "&Write PL", 2,
     "|Write selections to a playlist file that can be loaded and played via the File Box",
     Glyph::WritePlaylist, &T::writePlaylistClick, &T::writePlaylistButton, nullptr},
    {"BitBtn11", "&Decode", 2, "|Decode mp3's (with L3Dec) to a directory of your choice",
     Glyph::Decode, &T::decodeClick, &T::decodeButton, nullptr},
    // The file panel's bottom bar
    {"BitBtn2", "", 0, "|Add current path to the pathname retention list", Glyph::RetainFolder,
     &T::retainFolderClick, &T::retainFolderButton, nullptr},
    {"import", "Import", 0, "|Import to Vantuna (Dialog Box)", Glyph::Import, &T::importClick,
     &T::import, nullptr},
    {"BitBtn7", "All", 0, "|Select All files", Glyph::None, &T::selectAllClick, &T::selectAllButton,
     nullptr},
    {"BitBtn13", "", 1, "|Info and ID3 Tag Editor", Glyph::Info, &T::infoClick, &T::infoButton,
     nullptr},
    {"SpeedButton1", "", 0, "|Minimize/Maximize File Controls", Glyph::FileControls,
     &T::fileControlsToggleClick, nullptr, &T::fileControlsToggle},
    // The catalogue's bottom bar
    {"BitBtn3", "", 0, "|Delete all Mp3's with a Location value", Glyph::DeleteLocation,
     &T::deleteLocationClick, &T::deleteLocationButton, nullptr},
    {"BitBtn4", "", 0, "|KILL Vantuna!  This will remove ALL Records!", Glyph::Kill,
     &T::emptyCatalogueClick, &T::emptyCatalogueButton, nullptr},
    {"BitBtn1", "", 0,
     "|Jump to a field starting with character(s) you type in, depending on the Sort Order",
     Glyph::Jump, &T::jumpClick, &T::jumpButton, nullptr},
    {"BitBtn5", "", 0, "|Find ANY text in the Vantuna", Glyph::Find, &T::findTextClick,
     &T::findTextButton, nullptr},
    {"BitBtn6", "", 0, "|Repeat the Text Find", Glyph::FindAgain, &T::findAgainClick,
     &T::findAgainButton, nullptr},
    {"SpeedButton2", "", 0, "|Shows Vantuna Stats from the Properties Box", Glyph::Stats,
     &T::statsClick, nullptr, &T::statsButton},
    {"BitBtn12", "", 0, "|Minimize/Maximize the Vantuna Controls", Glyph::CatalogueControls,
     &T::catalogueControlsToggleClick, &T::catalogueControlsToggle, nullptr},
};

// Needs a running QApplication, as the icon comes from its style; the tables therefore store a
// Glyph and not a QIcon.
QIcon standardIcon(QStyle::StandardPixmap which)
{
    return QApplication::style()->standardIcon(which);
}

// Small pictures the style has no standard icon for.
QIcon paintedIcon(Glyph glyph)
{
    // The shapes below use fixed coordinates on this 32 by 32 canvas, so another size would mean
    // scaling the painter.
    QPixmap pixmap(32, 32);
    // A new pixmap has undefined contents, and this fill also gives it its transparent background.
    // It has to come before the painter opens the pixmap.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(QStringLiteral("#2f4f7f"));
    switch (glyph) {
    // Both share the magnifier; FindAgain adds an arrow on top.
    case Glyph::Find:
    case Glyph::FindAgain: {
        p.setPen(QPen(ink, 3));
        p.setBrush(QColor(QStringLiteral("#cfe3ff")));
        p.drawEllipse(QRectF(4, 4, 16, 16));
        // The handle starts where the lens ends: the circle has its centre at 12 and radius 8, so
        // its rim on the diagonal lies at about 12 + 5.7 = 17.7, just short of 18.
        p.setPen(QPen(QColor(QStringLiteral("#6b4a2b")), 5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(18, 18), QPointF(27, 27));
        if (glyph == Glyph::FindAgain) {
            // Without a pen the triangle is filled but not outlined, which keeps it inside x 20 to
            // 31 and clear of the right edge.
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(QStringLiteral("#2e9e3e")));
            QPainterPath arrow;
            arrow.moveTo(20, 2);
            arrow.lineTo(31, 8);
            arrow.lineTo(20, 14);
            arrow.closeSubpath();
            p.drawPath(arrow);
        }
        break;
    }
    // The round caps reach 2.5 beyond the end points, so the cross still has a margin on the
    // canvas.
    case Glyph::Kill: {
        p.setPen(QPen(QColor(QStringLiteral("#b00020")), 5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(7, 7), QPointF(25, 25));
        p.drawLine(QPointF(25, 7), QPointF(7, 25));
        break;
    }
    case Glyph::Jump: {
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        // A block arrow, mirrored about y = 16: the shaft runs from 12 to 20, the head from 5 to
        // 27, and the tip is at (29, 16). Move points in pairs to keep it even.
        QPainterPath arrow;
        arrow.moveTo(4, 12);
        arrow.lineTo(18, 12);
        arrow.lineTo(18, 5);
        arrow.lineTo(29, 16);
        arrow.lineTo(18, 27);
        arrow.lineTo(18, 20);
        arrow.lineTo(4, 20);
        arrow.closeSubpath();
        p.drawPath(arrow);
        break;
    }
    case Glyph::Info: {
        p.setPen(QPen(ink, 2));
        p.setBrush(QColor(QStringLiteral("#fff7c2")));
        p.drawRoundedRect(QRectF(6, 3, 20, 26), 2, 2);
        p.setPen(QPen(ink, 2));
        // Draws three lines of text at y = 9, 14 and 19; the next step, 24, is past the limit.
        // They run from x = 10 to 22, inside the page's 6 to 26.
        for (int y = 9; y <= 23; y += 5)
            p.drawLine(10, y, 22, y);
        break;
    }
    case Glyph::Stats: {
        p.setPen(Qt::NoPen);
        const QColor colours[] = {QColor(QStringLiteral("#d9822b")),
                                  QColor(QStringLiteral("#2e9e3e")), ink};
        const int heights[] = {12, 20, 26};
        for (int i = 0; i < 3; ++i) {
            p.setBrush(colours[i]);
            // Rectangles grow downwards from their top edge, so the top is 29 minus the height and
            // the bars share a base at 29. With a step of 9 and a width of 7 they start at x = 4,
            // 13 and 22 with gaps of 2.
            p.drawRect(QRectF(4 + i * 9, 29 - heights[i], 7, heights[i]));
        }
        break;
    }
    // A glyph without a case here yields a fully transparent icon and no warning. A new one needs
    // a case either here or in glyphIcon.
    default:
        break;
    }
    return QIcon(pixmap);
}

// Searches one column of kButtonCommands, chosen by field, for a pointer to a window member. The
// template serves both column types. The member must not be null: unused columns hold nullptr, so
// a null would match the first row of the other kind.
template <class Member> const ButtonCommand& findButton(Member ButtonCommand::*field, Member member)
{
    for (const ButtonCommand& command : kButtonCommands)
        if (command.*field == member)
            return command;
    // Callers must pass a member that has a row; getting here is undefined behaviour, not a
    // reported error.
    Q_UNREACHABLE();
}

} // namespace

// Gives the icon for a button; style icons are listed here and the rest falls through to
// paintedIcon.
QIcon glyphIcon(Glyph glyph)
{
    switch (glyph) {
    case Glyph::None:
        // A null icon, so the button shows its caption alone, as "All" does.
        return QIcon();
    case Glyph::Rename:
        return standardIcon(QStyle::SP_FileDialogDetailedView);
    case Glyph::Play:
        return standardIcon(QStyle::SP_MediaPlay);
    case Glyph::WritePlaylist:
        return standardIcon(QStyle::SP_DialogSaveButton);
    case Glyph::Decode:
        return standardIcon(QStyle::SP_MediaVolume);
    case Glyph::RetainFolder:
        return standardIcon(QStyle::SP_FileDialogNewFolder);
    case Glyph::Import:
        return standardIcon(QStyle::SP_ArrowDown);
    case Glyph::FileControls:
        return standardIcon(QStyle::SP_TitleBarUnshadeButton);
    case Glyph::DeleteLocation:
        return standardIcon(QStyle::SP_TrashIcon);
    case Glyph::CatalogueControls:
        return standardIcon(QStyle::SP_TitleBarShadeButton);
    // Reached by Find, FindAgain, Kill, Jump, Info and Stats, the glyphs that paintedIcon draws.
    default:
        return paintedIcon(glyph);
    }
}

// The span takes its length from the array, so a new row needs no count changed, and it stays
// valid for the whole run of the program.
std::span<const MenuTitle> menuTitles()
{
    return kMenuTitles;
}

// Callers that walk this must check for nulls: separators have neither caption nor handler, Hints1
// has no handler, and SetupM has no menu.
std::span<const MenuCommand> menuCommands()
{
    return kMenuCommands;
}

std::span<const ButtonCommand> buttonCommands()
{
    return kButtonCommands;
}

// Compares the text, since equal literals in two tables need not share an address. The name must
// be one from kMenuTitles and not nullptr, so an entry that sits on the menu bar itself has to be
// handled before calling this.
const MenuTitle& menuTitle(const char* name)
{
    for (const MenuTitle& title : kMenuTitles)
        if (std::strcmp(title.name, name) == 0)
            return title;
    Q_UNREACHABLE();
}

// The two overloads are told apart by the type of the member, which also picks the column to
// search: playButton, a QPushButton, finds the row BitBtn8.
const ButtonCommand& buttonCommand(QPushButton* Tmp3db::*member)
{
    return findButton(&ButtonCommand::button, member);
}

// The speed button column; statsButton finds the row SpeedButton2.
const ButtonCommand& buttonCommand(QToolButton* Tmp3db::*member)
{
    return findButton(&ButtonCommand::speedButton, member);
}

} // namespace vantuna
