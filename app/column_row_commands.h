// The Column and Row menu commands: each hands the current sheet's column or row operation
// its turn (app/sheet_window.h, InsertColumn ... ChangeWidth), which asks its own questions.
#pragma once

namespace quorex {

// Column Insert, Column Delete, Column Width.
void InsertColumnCommand();
void DeleteColumnCommand();
void ChangeWidthCommand();
// Row Insert, Row Delete.
void InsertRowCommand();
void DeleteRowCommand();

}  // namespace quorex
