#pragma once

#include <filesystem>

namespace qasirola::app {
class Application;
}

namespace qasirola::host {

// Opens the main window on the embedded front end and runs until it is closed (by the user, or
// SIGTERM/SIGINT, which close it the same way). The web view keeps its own storage under
// `dataFolder`. Throws std::runtime_error when there is no display.
void runWindow(app::Application& app, const std::filesystem::path& dataFolder);

// When the shop is already open in another copy: a small window that says so in Arabic and offers
// to close, without a web view or anything else that would touch the data folder. Returns when it
// is closed; does nothing without a display.
void showShopAlreadyOpen();

}  // namespace qasirola::host
