// A backup file restored with its recovery password: any bytes are refused with a VaultError, or
// open into a shop that is re-bound to this device, reads its journal and reopens with the device key.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <span>

#include "fuzz_check.h"
#include "fuzz_keys.h"
#include "store/database.h"
#include "store/journal.h"
#include "store/vault.h"

using namespace qasirola::store;
using qasirola::fuzz::require;

namespace {

// A real backup asks for hundreds of thousands of derivation rounds, a second or so each: inputs
// asking for more than a few are passed over so the run explores the reader rather than PBKDF2.
// The reader's own bound on the count is not touched.
constexpr double kMaxFuzzIterations = 64;

bool asksForCostlyDerivation(std::span<const std::uint8_t> bytes) {
  try {
    const auto container = readVaultContainer(bytes);
    const auto recovery = container.header.find("recovery");
    if (recovery == container.header.end() || !recovery->is_object()) return false;
    const auto iterations = recovery->find("iterations");
    return iterations != recovery->end() && iterations->is_number() && iterations->get<double>() > kMaxFuzzIterations;
  } catch (const VaultError&) {
    return false;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const DeviceKey deviceKey = qasirola::fuzz::fuzzDeviceKey();
  const std::span<const std::uint8_t> bytes(data, size);
  if (asksForCostlyDerivation(bytes)) return 0;

  OpenedVault opened;
  try {
    opened = Vault::openWithPassword(bytes, qasirola::fuzz::FUZZ_RECOVERY_PASSWORD, deviceKey);
  } catch (const VaultError& e) {
    require(e.code() == "format" || e.code() == "password", "a refused backup is a format or password error");
    return 0;
  }

  // Re-bound to this device: a container sealed now opens with the device key, to the same image.
  const auto resealed = opened.vault->seal(opened.image.freeze());
  const auto reopened = Vault::openWithDevice(resealed, deviceKey);
  require(reopened.image.toVector() == opened.image.toVector(), "a restored shop reopens with this device's key");

  std::unique_ptr<Database> db;
  try {
    db = Database::open(std::move(opened.image));
  } catch (const std::exception&) {
    return 0;  // not a database, or not one this program can migrate
  }
  try {
    (void)verifyJournal(*db);
  } catch (const std::exception&) {
  }
  return 0;
}
