// The Column and Row menu commands: each hands the current sheet's column or row operation
// its turn (app/sheet_window.h, InsertColumn ... ChangeWidth), which asks its own questions.
#pragma once

namespace quorex {

struct Application;

// Column Insert, Column Delete, Column Width.
void InsertColumnCommand(Application& app);
void DeleteColumnCommand(Application& app);
void ChangeWidthCommand(Application& app);
// Row Insert, Row Delete.
void InsertRowCommand(Application& app);
void DeleteRowCommand(Application& app);

}  // namespace quorex
