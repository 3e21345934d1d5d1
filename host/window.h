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

}  // namespace qasirola::host
