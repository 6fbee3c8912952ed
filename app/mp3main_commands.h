#pragma once

// The main window's commands: every menu entry and button with its caption, shortcut, hint,
// enabling level and handler, in one place. The window's build steps create them from here.

#include "app/mp3main.h"

#include <QIcon>

#include <span>

namespace vantuna {

using CommandHandler = void (Tmp3db::*)();

// The pictures of the buttons.
enum class Glyph
{
    None,
    Rename,
    Play,
    WritePlaylist,
    Decode,
    RetainFolder,
    Import,
    Info,
    FileControls,
    DeleteLocation,
    Kill,
    Jump,
    Find,
    FindAgain,
    Stats,
    CatalogueControls
};
QIcon glyphIcon(Glyph glyph);

// In a namespace of their own, so that this operator| hides no other one (Qt's key
// combinations) from code in vantuna.
namespace entryflags {
enum class EntryFlags : unsigned
{
    None = 0,
    Checkable = 1,
    Checked = 2,
    StartsDisabled = 4
};
constexpr EntryFlags operator|(EntryFlags a, EntryFlags b)
{
    return EntryFlags(unsigned(a) | unsigned(b));
}
constexpr bool has(EntryFlags flags, EntryFlags flag)
{
    return (unsigned(flags) & unsigned(flag)) != 0;
}
} // namespace entryflags
using entryflags::EntryFlags;

struct MenuTitle
{
    const char* name;
    const char* caption;
    QMenu* Tmp3db::*member;
};

struct MenuCommand
{
    const char* menu;    // the object name of its menu; nullptr: on the menu bar itself
    const char* name;    // the object name
    const char* caption; // nullptr: a separator
    int key;             // QKeySequence(key); 0: no shortcut
    int tag;             // the enabling level (Tmp3db::SetEnabledByTag)
    const char* hint;
    CommandHandler handler; // nullptr: the entry acts by its check mark alone
    QAction* Tmp3db::*member;
    EntryFlags flags = EntryFlags::None;
    int sortColumn = -1; // an entry of the Sort menu's radio group
};

struct ButtonCommand
{
    const char* name;
    const char* caption;
    int tag;
    const char* hint;
    Glyph glyph;
    CommandHandler handler;
    // One of the two: a push button, or a flat speed button that takes no focus and no Tag.
    QPushButton* Tmp3db::*button;
    QToolButton* Tmp3db::*speedButton;
};

// The top-level menus, the entries in menu order and the buttons.
std::span<const MenuTitle> menuTitles();
std::span<const MenuCommand> menuCommands();
std::span<const ButtonCommand> buttonCommands();

const MenuTitle& menuTitle(const char* name);
const ButtonCommand& buttonCommand(QPushButton* Tmp3db::*member);
const ButtonCommand& buttonCommand(QToolButton* Tmp3db::*member);

} // namespace vantuna
