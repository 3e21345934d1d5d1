#pragma once

namespace qasirola::app {
class Application;
}

namespace qasirola::host {

// The window's `print_silently` command: the receipt or Z report the front end has just armed
// (`armSilentPrint`) goes straight to the chosen receipt printer, without the print dialog, on paper
// as wide as the shop's roll and without margins. Its own hidden web view lays the page out (page
// scripts off), so the window's page is never what prints. Answers true once the print system has
// the job; fails with "not_armed" when no fresh arming waits (the front end then shows the dialog),
// "open:1801" when the printer is gone and "write:{code}" when printing failed. Needs a signed-in
// user and the window's main loop.
void addSilentPrintCommand(app::Application& app);

}  // namespace qasirola::host
