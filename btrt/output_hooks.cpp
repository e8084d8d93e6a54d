// Connecting the report channel: the channel lives above this library, so
// these routines only call the hooks the program installed.
#include "btrt/screen.h"

namespace btrt {

void output_preparation(Ui& ui, std::string_view destination) {
  if (destination.empty()) {
    if (ui.output.to_screen) ui.output.to_screen();
  } else if (destination == "1" || destination == "(") {
    if (ui.output.to_printer) ui.output.to_printer();
  }
}

// The row and column name the message line callers keep free for printer
// messages; the printer device reports its own trouble by exception, so
// nothing is written there.
void start_printing(Ui& ui, int /*row*/, int /*col*/) {
  if (ui.output.to_printer) ui.output.to_printer();
}

}  // namespace btrt
