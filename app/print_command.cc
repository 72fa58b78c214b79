#include "app/print_command.h"

#include "app/application.h"
#include "sheet/spreadsheet.h"

namespace quorex {

void PrintCurrentSheet() {
  if (application.currentSheet != nullptr) application.currentSheet->Print();
}

}  // namespace quorex
