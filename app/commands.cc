// The command entries: what every key of the main key table and every menu item runs. An
// entry whose command comes with a later part of the program has no procedure yet and does
// nothing.
#include "app/commands.h"

#include "app/block_commands.h"
#include "app/cell_commands.h"
#include "app/column_row_commands.h"
#include "app/file_commands.h"
#include "app/format_commands.h"
#include "app/help.h"
#include "app/menu.h"
#include "app/option_commands.h"
#include "app/print_command.h"
#include "app/sheet_windows.h"
#include "app/sort_command.h"
#include "app/undo_commands.h"

namespace quorex::commands {

const Command Load{"Load", &quorex::LoadFile};
const Command Save{"Save", &quorex::SaveFile};
const Command Write{"Write", &quorex::WriteFile};
const Command Zap{"Zap", &quorex::ZapSheet};
const Command Print{"Print", &quorex::PrintCurrentSheet};
const Command OpenFile{"Open Load", &quorex::OpenLoad};
const Command OpenNew{"Open New", &quorex::OpenNew};
const Command Close{"Close", &quorex::CloseSheet};
const Command MenuClose{"Close", &quorex::CloseFromMenu};
const Command Next{"Next", &quorex::NextSheet};

const Command ScreenLines{"Screen lines", &quorex::ScreenLines};
const Command Recalc{"Recalc", &quorex::RecalcSheet};
const Command FormulaDisplay{"Formula display", &quorex::FormulaDisplay};
const Command Autocalc{"Autocalc", &quorex::ToggleAutocalc};
const Command Quit{"Quit", &quorex::Quit};

const Command FormatCell{"Format", &quorex::FormatCurrentCell};
const Command Goto{"Goto", &quorex::GotoCell};
const Command Edit{"Edit", &quorex::EditCell};
const Command DeleteCell{"Delete cell", &quorex::DeleteCurrentCell};

const Command BlockCopy{"Block Copy", &quorex::CopyBlock};
const Command BlockDelete{"Block Delete", &quorex::DeleteMarkedBlock};
const Command BlockFormat{"Block Format", &quorex::FormatBlock};
const Command BlockRestore{"Block Restore default format", &quorex::RestoreBlockFormat};
const Command BlockSort{"Block Sort", &quorex::SortMarkedBlock};

const Command ColumnInsert{"Column Insert", &quorex::InsertColumnCommand};
const Command ColumnDelete{"Column Delete", &quorex::DeleteColumnCommand};
const Command ColumnWidth{"Column Width", &quorex::ChangeWidthCommand};
const Command RowInsert{"Row Insert", &quorex::InsertRowCommand};
const Command RowDelete{"Row Delete", &quorex::DeleteRowCommand};

const Command Undo{"Undo", &quorex::UndoChange};
const Command Redo{"Redo", &quorex::RedoChange};

const Command Help{"Help", &quorex::ShowHelp};
const Command MainMenu{"Menu", &quorex::RunMainMenu};

}  // namespace quorex::commands
