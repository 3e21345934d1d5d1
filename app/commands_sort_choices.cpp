/*
 * Loads and saves the sort order chosen for each screen, kept in the device's settings store and
 * not in the shop's, so no session is needed.
 */
#include "app/args.h"
#include "app/command_registry.h"
#include "app/commands.h"
#include "app/device_settings.h"
#include "app/replies.h"

namespace qasirola::app {

void addSortChoiceCommands(CommandRegistry& registry, DeviceSettingsStore& device) {
  registry.addSync("loadSortChoice", [&device](const Json& args) {
    const auto sort = device.loadSortChoice(argText(args, "screen"));
    // A screen with no saved choice answers null.
    return orNull(sort);
  });
  registry.addSync("saveSortChoice", [&device](const Json& args) {
    device.saveSortChoice(argText(args, "screen"), argText(args, "sort"));
    return Json(nullptr);
  });
}

}  // namespace qasirola::app
