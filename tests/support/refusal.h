#pragma once

#include <gtest/gtest.h>

#include "store/pos_error.h"

namespace qasirola::testing {

// Runs `fn` and returns the PosError it throws; fails the test when it throws none.
template <class Fn>
store::PosError refusal(Fn&& fn) {
  try {
    fn();
  } catch (const store::PosError& e) {
    return e;
  }
  ADD_FAILURE() << "no PosError";
  return store::PosError("");
}

}  // namespace qasirola::testing
