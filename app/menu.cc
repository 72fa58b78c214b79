// Menus and the menu tree.
//
// A built menu has both texts (itemText_ non-null) and a list of items in the order they were
// added; lastItem_ is the last of them (null for an empty list). The k-th capital of hotKeys
// selects the k-th item, so an item that could not be added shifts the later ones.
#include "app/menu.h"

#include <cstring>
#include <initializer_list>
#include <memory>
#include <utility>

#include "app/application.h"
#include "console/keyboard.h"
#include "console/overlay.h"
#include "console/screen.h"

namespace quorex {
namespace {

constexpr std::size_t MaxMenuText = 255;

// The message line, where menus are shown.
int MessageRow() { return screenInfo.rows - 1; }

void ClearMessageLine() { ClearToEol(1, MessageRow(), Colour(ColourEntry::MenuText)); }

bool IsCapital(char c) { return c >= 'A' && c <= 'Z'; }

}  // namespace

void CommandItem::Execute(Menu*& nextMenu) {
  ClearMessageLine();
  RunCommand(*command);
  nextMenu = nullptr;
}

void SubmenuItem::Execute(Menu*& nextMenu) { nextMenu = submenu; }

Menu::~Menu() { Done(); }

bool Menu::Init(std::string_view itemText, Menu* parent) {
  Done();
  if (itemText.size() > MaxMenuText) itemText = itemText.substr(0, MaxMenuText);
  std::size_t capitals = 0;
  for (char c : itemText) capitals += IsCapital(c) ? 1 : 0;

  // Both texts get one byte more than they hold, so that an empty text still owns memory and
  // "built" can be told from "never built".
  Text text(static_cast<char*>(Allocate(itemText.size() + 1)));
  if (text == nullptr) return false;
  Text hot(static_cast<char*>(Allocate(capitals + 1)));
  if (hot == nullptr) return false;  // `text` is released on the way out

  std::memcpy(text.get(), itemText.data(), itemText.size());
  text.get()[itemText.size()] = '\0';
  std::size_t k = 0;
  for (char c : itemText) {
    if (IsCapital(c)) hot.get()[k++] = c;
  }
  hot.get()[k] = '\0';

  itemText_ = std::move(text);
  itemLength_ = itemText.size();
  hotKeys_ = std::move(hot);
  hotLength_ = capitals;
  parent_ = parent;
  return true;
}

void Menu::Done() {
  // Unlink the items one at a time, so a long list is not released by deep recursion.
  while (firstItem_ != nullptr) {
    Owned<MenuItem> rest = std::move(firstItem_->next);
    firstItem_ = std::move(rest);
  }
  lastItem_ = nullptr;
  itemText_.reset();
  itemLength_ = 0;
  hotKeys_.reset();
  hotLength_ = 0;
  parent_ = nullptr;
}

bool Menu::Append(MenuItem* item) {
  if (item == nullptr) return false;
  Owned<MenuItem> owned(item);
  MenuItem* added = owned.get();
  if (lastItem_ == nullptr) {
    firstItem_ = std::move(owned);
  } else {
    lastItem_->next = std::move(owned);
  }
  lastItem_ = added;
  return true;
}

bool Menu::AddCommand(const Command& command) { return Append(New<CommandItem>(command)); }

bool Menu::AddSubmenu(Menu& submenu) { return Append(New<SubmenuItem>(submenu)); }

MenuItem* Menu::Item(std::size_t k) const {
  if (k == 0) return nullptr;
  MenuItem* item = firstItem_.get();
  for (std::size_t step = 1; step < k && item != nullptr; ++step) item = item->next.get();
  return item;
}

void Menu::Draw() const {
  ClearMessageLine();
  GotoXY(1, MessageRow());
  std::string_view text = itemText();
  // Runs of capitals and of other characters, each in its own colour.
  std::size_t start = 0;
  while (start < text.size()) {
    bool capital = IsCapital(text[start]);
    std::size_t end = start;
    while (end < text.size() && IsCapital(text[end]) == capital) ++end;
    WriteColoured(text.substr(start, end - start),
                  Colour(capital ? ColourEntry::MenuLetter : ColourEntry::MenuText));
    start = end;
  }
}

void Menu::Run() {
  Menu* shown = this;
  while (shown != nullptr && shown->itemText_ != nullptr) {
    shown->Draw();
    MenuItem* item = nullptr;
    {
      // While it waits for its key the menu line is drawn again after a size change; not
      // while a chosen command runs.
      const ScopedOverlay drawn([shown] { shown->Draw(); });
      for (;;) {
        KeyCode key = GetKeyUpper();
        if (key == Key::Esc) break;
        if (key < 0x20 || key > 0x7E) continue;
        std::size_t p = shown->hotKeys().find(static_cast<char>(key));
        if (p == std::string_view::npos) continue;
        item = shown->Item(p + 1);
        if (item != nullptr) break;
      }
    }
    Menu* nextMenu = shown == this ? nullptr : shown->parent_;
    if (item != nullptr) {
      nextMenu = shown;
      item->Execute(nextMenu);
    }
    shown = nextMenu;
  }
  ClearMessageLine();
}

namespace {

// One item of the menu table: a command entry, or a submenu of the application.
struct MenuItemRow {
  const Command* command;
  Menu Application::*submenu;
};

MenuItemRow RunItem(const Command& command) { return {&command, nullptr}; }
MenuItemRow OpenItem(Menu Application::*submenu) { return {nullptr, submenu}; }

struct MenuRow {
  Menu Application::*menu;
  const char* itemText;
  Menu Application::*parent;  // null for the top menu
  std::initializer_list<MenuItemRow> items;
};

// Builds one menu of the table; a menu that cannot be made gets no items.
void Build(const MenuRow& row) {
  Menu& menu = application.*row.menu;
  Menu* parent = row.parent != nullptr ? &(application.*row.parent) : nullptr;
  if (!menu.Init(row.itemText, parent)) return;
  for (const MenuItemRow& item : row.items) {
    if (item.command != nullptr) {
      menu.AddCommand(*item.command);
    } else {
      menu.AddSubmenu(application.*item.submenu);
    }
  }
}

}  // namespace

void BuildMenus() {
  using A = Application;
  namespace c = commands;
  // The menu tree: each menu's text, its parent and its items in hot-key order.
  const MenuRow menus[] = {
      {&A::mainMenu,
       MainMenuText,
       nullptr,
       {OpenItem(&A::sheetMenu), OpenItem(&A::blockMenu), OpenItem(&A::columnMenu),
        OpenItem(&A::rowMenu), RunItem(c::FormatCell), RunItem(c::Goto), RunItem(c::Edit),
        OpenItem(&A::optionsMenu), RunItem(c::Quit)}},
      {&A::sheetMenu,
       SheetMenuText,
       &A::mainMenu,
       {RunItem(c::Load), RunItem(c::Save), RunItem(c::Zap), RunItem(c::Write),
        OpenItem(&A::openMenu), RunItem(c::MenuClose), RunItem(c::Next), RunItem(c::Print)}},
      {&A::openMenu, OpenMenuText, &A::sheetMenu, {RunItem(c::OpenFile), RunItem(c::OpenNew)}},
      {&A::blockMenu,
       BlockMenuText,
       &A::mainMenu,
       {RunItem(c::BlockCopy), RunItem(c::BlockDelete), RunItem(c::BlockFormat),
        RunItem(c::BlockRestore), RunItem(c::BlockSort)}},
      {&A::columnMenu,
       ColumnMenuText,
       &A::mainMenu,
       {RunItem(c::ColumnInsert), RunItem(c::ColumnDelete), RunItem(c::ColumnWidth)}},
      {&A::rowMenu, RowMenuText, &A::mainMenu, {RunItem(c::RowInsert), RunItem(c::RowDelete)}},
  };
  for (const MenuRow& row : menus) Build(row);

  // Screen lines only where the screen can change its number of lines.
  if (screenInfo.adapter >= 2) {
    Build({&A::optionsMenu,
           OptionsMenuText,
           &A::mainMenu,
           {RunItem(c::ScreenLines), RunItem(c::Recalc), RunItem(c::FormulaDisplay),
            RunItem(c::Autocalc)}});
  } else {
    Build({&A::optionsMenu,
           MonoOptionsMenuText,
           &A::mainMenu,
           {RunItem(c::Recalc), RunItem(c::FormulaDisplay), RunItem(c::Autocalc)}});
  }
}

void DestroyMenus() {
  application.mainMenu.Done();
  application.sheetMenu.Done();
  application.openMenu.Done();
  application.blockMenu.Done();
  application.columnMenu.Done();
  application.rowMenu.Done();
  application.optionsMenu.Done();
}

void RunMainMenu() { application.mainMenu.Run(); }

}  // namespace quorex
