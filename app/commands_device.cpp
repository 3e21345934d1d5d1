#include "app/command_registry.h"
#include "app/commands.h"
#include "app/device_settings.h"

namespace qasirola::app {
namespace {

// The front end may send its touch-point test, which gives the keyboard's default.
std::optional<bool> touchHint(const Json& args) {
  const auto it = args.find("touch");
  if (it == args.end() || !it->is_boolean()) return std::nullopt;
  return it->get<bool>();
}

}  // namespace

void addDeviceCommands(CommandRegistry& registry, DeviceSettingsStore& device) {
  registry.addSync("loadDeviceSettings", [&device](const Json& args) { return toJson(device.load(touchHint(args))); });
  registry.addSync("updateDeviceSettings", [&device](const Json& args) {
    const auto changes = args.find("changes");
    return toJson(device.update(changes != args.end() ? *changes : Json::object(), touchHint(args)));
  });
}

}  // namespace qasirola::app
