// Menus and the menu tree.
//
// A built menu has both texts (itemText_ non-null) and a list of items in the order they were
// added; lastItem_ is the last of them (null for an empty list). The k-th capital of hotKeys
// selects the k-th item, so an item that could not be added shifts the later ones.
#include "app/menu.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>

#include "app/application.h"
#include "app/mouse_commands.h"
#include "console/keyboard.h"
#include "console/overlay.h"
#include "console/screen.h"

namespace quorex {
namespace {

constexpr std::size_t MaxMenuText = 255;

// The message line, where menus are shown.
int MessageRow() { return ScreenState().rows - 1; }

void ClearMessageLine() { ClearToEol(1, MessageRow(), Colour(ColourEntry::MenuText)); }

bool IsCapital(char c) { return c >= 'A' && c <= 'Z'; }

}  // namespace

void CommandItem::Execute(Application& app, Menu*& nextMenu) {
  ClearMessageLine();
  RunCommand(*command, app);
  nextMenu = nullptr;
}

void SubmenuItem::Execute(Application&, Menu*& nextMenu) { nextMenu = submenu; }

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

void Menu::Run(Application& app) {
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
        if (key == Key::Mouse) {
          item = shown->Item(MenuItemClicked(shown->itemText(), LastMouseEvent()));
          if (item != nullptr) break;
          continue;
        }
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
      item->Execute(app, nextMenu);
    }
    shown = nextMenu;
  }
  ClearMessageLine();
}

namespace {

// True when `row` is an item of `menu` on this screen.
bool IsItemOf(const Command& row, MenuId menu) {
  if (row.menu != menu || row.label == nullptr) return false;
  return row.shown == Shown::Always || ScreenState().adapter >= 2;
}

// The menu whose row opens `menu`; null for the main menu.
Menu* ParentOf(Application& app, MenuId menu) {
  for (const Command& row : CommandTable()) {
    if (row.opens == menu) return &app.menu(row.menu);
  }
  return nullptr;
}

// Builds one menu from its rows of the table; a menu that cannot be made gets no items.
void Build(Application& app, MenuId id) {
  // The labels joined with ", ", cut at what a menu holds (Menu::Init cuts at 255 too).
  char text[MaxMenuText + 1];
  std::size_t length = 0;
  const auto append = [&](std::string_view part) {
    const std::size_t n = std::min(part.size(), MaxMenuText - length);
    std::memcpy(text + length, part.data(), n);
    length += n;
  };
  for (const Command& row : CommandTable()) {
    if (!IsItemOf(row, id)) continue;
    if (length > 0) append(", ");
    append(row.label);
  }
  Menu& menu = app.menu(id);
  if (!menu.Init(std::string_view(text, length), ParentOf(app, id))) return;
  for (const Command& row : CommandTable()) {
    if (!IsItemOf(row, id)) continue;
    if (row.opens != MenuId::None) {
      menu.AddSubmenu(app.menu(row.opens));
    } else {
      menu.AddCommand(row);
    }
  }
}

}  // namespace

void BuildMenus(Application& app) {
  for (std::size_t k = 1; k <= MenuCount; ++k) Build(app, static_cast<MenuId>(k));
}

void DestroyMenus(Application& app) {
  for (Menu& menu : app.menus) menu.Done();
}

void RunMainMenu(Application& app) { app.menu(MenuId::Main).Run(app); }

}  // namespace quorex
