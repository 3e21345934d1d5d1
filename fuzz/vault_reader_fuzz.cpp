// The shop's own file as read at start-up: any bytes are either refused with a VaultError or open
// into a database, never anything else.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <span>

#include "fuzz_check.h"
#include "fuzz_keys.h"
#include "store/database.h"
#include "store/vault.h"

using namespace qasirola::store;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const DeviceKey deviceKey = qasirola::fuzz::fuzzDeviceKey();
  const std::span<const std::uint8_t> bytes(data, size);

  bool readable = true;
  try {
    (void)readVaultContainer(bytes);
  } catch (const VaultError& e) {
    qasirola::fuzz::require(e.code() == "format", "a container that does not read is a format error");
    readable = false;
  }

  OpenedVault opened;
  try {
    opened = Vault::openWithDevice(bytes, deviceKey);
  } catch (const VaultError&) {
    return 0;
  }
  qasirola::fuzz::require(readable, "only a readable container opens");
  // The decrypted image becomes the shop's database as at start-up; a damaged image may be refused.
  try {
    auto db = Database::open(std::move(opened.image));
  } catch (const std::exception&) {
  }
  return 0;
}
