// The main window's menus as tables: one row per item, standing in the
// place its enumerator (fMainCommands.h) gives it, with the item's caption,
// its key and its handler. The items are built, named ("mnuEdit_5") and run
// from these rows, so a caption, its key and its code sit on one line.
#pragma once

#include <array>
#include <cstddef>
#include <span>

#include "app/fMainCommands.h"

class QAction;
class QMenu;
class fMain;

struct MenuRow {
  int item;             // the enumerator, which is the row's place
  const char* caption;  // nullptr: a separator
  const char* shortcut;  // the menu's own key ("Ctrl+N"), or nullptr
  char shiftLetter;     // the window's key handler runs the item on Shift and this letter; 0: none
  bool submenu;         // the item opens a submenu of this caption, with a table of its own
  void (*run)(fMain&);  // nullptr: the item has nothing to run
};

// The menu tables are written beside the commands they run, one area per
// source file, and reach the window's private handlers as its friend.
struct fMainMenus {
  static const std::array<MenuRow, FileItemCount>& File();                      // fMainMenus.cpp
  static const std::array<MenuRow, HelpItemCount>& Help();                      // fMainMenus.cpp
  static const std::array<MenuRow, EditItemCount>& Edit();                      // fMainEdit.cpp
  static const std::array<MenuRow, FrameSelectionItemCount>& FrameSelection();  // fMainEdit.cpp
  static const std::array<MenuRow, CanvasItemCount>& Canvas();                  // fMainEdit.cpp
  static const std::array<MenuRow, EffectItemCount>& Effect();                  // fMainEdit.cpp
  static const std::array<MenuRow, AlphaItemCount>& Alpha();                    // fMainEdit.cpp
  static const std::array<MenuRow, ColorItemCount>& Color();                    // fMainEdit.cpp
  static const std::array<MenuRow, EnhanceItemCount>& Enhance();                // fMainEdit.cpp
  static const std::array<MenuRow, PaletteItemCount>& Palette();                // fMainColors.cpp
  static const std::array<MenuRow, PredefinedItemCount>& Predefined();          // fMainColors.cpp

  // Appends the rows to Menu in order, keeps each item in Items at its row's
  // place under the control's name and that place, and runs the row's
  // handler when the item is chosen.
  static void Build(fMain& Window, QMenu& Menu, std::span<const MenuRow> Rows, std::span<QAction*> Items,
                    const char* Control);
  // The handler of row Index; an index out of the table or a row without
  // one runs nothing.
  static void Run(std::span<const MenuRow> Rows, int Index, fMain& Window);
  // The row of the effect that Shift and Letter runs, or nullptr.
  static const MenuRow* EffectOfShiftLetter(char Letter);
  // Shows each Shift letter beside its item's caption, "阴影\tShift+S".
  static void AppendShiftLabels(fMain& Window);

  static constexpr MenuRow Item(int Item, const char* Caption, void (*Run)(fMain&),
                                const char* Shortcut = nullptr) {
    return {Item, Caption, Shortcut, 0, false, Run};
  }
  static constexpr MenuRow ShiftItem(int Item, const char* Caption, char Letter, void (*Run)(fMain&)) {
    return {Item, Caption, nullptr, Letter, false, Run};
  }
  static constexpr MenuRow Separator(int Item) { return {Item, nullptr, nullptr, 0, false, nullptr}; }
  static constexpr MenuRow Submenu(int Item, const char* Caption) { return {Item, Caption, nullptr, 0, true, nullptr}; }

  // Every row stands at its enumerator's place: a row left out or moved
  // fails the build where the table is written.
  template <size_t N>
  static constexpr bool InItemOrder(const std::array<MenuRow, N>& Rows) {
    for (size_t i = 0; i < N; ++i)
      if (Rows[i].item != int(i)) return false;
    return true;
  }
};
