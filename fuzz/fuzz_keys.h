#pragma once

#include <string_view>

#include "store/vault.h"

namespace qasirola::fuzz {

// The device key and recovery password the vault seeds were sealed with (make_seeds.cpp), so the
// targets can open them and reach what lies behind the key checks.
inline store::DeviceKey fuzzDeviceKey() {
  store::DeviceKey key;
  for (std::size_t i = 0; i < key.bytes.size(); ++i) key.bytes[i] = static_cast<std::uint8_t>(0x40 + i);
  return key;
}

inline constexpr std::string_view FUZZ_RECOVERY_PASSWORD = "fuzz-recovery-1";

}  // namespace qasirola::fuzz
