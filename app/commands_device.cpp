#include "app/args.h"
#include "app/command_registry.h"
#include "app/commands.h"
#include "app/device_settings.h"
#include "app/session.h"
#include "app/silent_print.h"
#include "store/settings.h"

#include <stdexcept>

namespace qasirola::app {
namespace {

// The front end may send its touch-point test, which gives the keyboard's default.
std::optional<bool> touchHint(const Json& args) {
  const auto it = args.find("touch");
  if (it == args.end() || !it->is_boolean()) return std::nullopt;
  return it->get<bool>();
}

}  // namespace

void addDeviceCommands(CommandRegistry& registry, DeviceSettingsStore& device, Session& session,
                       SilentPrintArming& silentPrints) {
  registry.addSync("loadDeviceSettings", [&device](const Json& args) { return toJson(device.load(touchHint(args))); });
  registry.addSync("updateDeviceSettings", [&device](const Json& args) {
    const auto changes = args.find("changes");
    return toJson(device.update(changes != args.end() ? *changes : Json::object(), touchHint(args)));
  });
  // Asked right before a receipt or a Z report is printed: true when the next print goes straight
  // to the receipt printer, false when the print dialog shows as usual.
  registry.addSync("armSilentPrint", [&device, &session, &silentPrints](const Json& args) {
    const auto ctx = session.requireContext();
    const auto kind = argText(args, "kind");
    if (!isSilentPrintKind(kind)) throw std::invalid_argument("kind");
    const auto job =
        silentPrintJob(device.load(), session.nativeShell(), kind, store::getSetting(ctx.db, "receipt_width"));
    if (!job) return Json(false);
    silentPrints.arm(*job);
    return Json(true);
  });
}

}  // namespace qasirola::app
