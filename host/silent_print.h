#pragma once

#include <functional>
#include <string>

#include "app/silent_print.h"

namespace qasirola::app {
class Application;
}

namespace qasirola::host {

// The window's `print_silently` command: the receipt or Z report the front end has just armed
// (`armSilentPrint`) goes straight to the chosen receipt printer without the print dialog. Answers
// true once the print system has the job; fails with "not_armed" when no fresh arming waits (the
// front end then shows the dialog), "open:1801" when the printer is gone and "write:{code}" when
// printing failed. Needs a signed-in user and the window's main loop.
void addSilentPrintCommand(app::Application& app);

// Called once with "" when the print system took the job, else with the failure's text.
using PrintDone = std::function<void(const std::string& failure)>;

// Prints `html` on the job's printer, on paper as wide as the roll, as long as the document and
// without margins. A hidden web view of its own lays the document out (its scripts off), so the
// window's page is never what prints. Callable from any thread; the work and `done` run on the
// thread of the default main context (the window's).
void printWithoutDialog(app::SilentPrintJob job, std::string html, PrintDone done);

}  // namespace qasirola::host
