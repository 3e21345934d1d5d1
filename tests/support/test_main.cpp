#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

int main(int argc, char** argv) {
  // Dates are checked against a fixed zone so results do not depend on the machine.
  setenv("TZ", "Africa/Casablanca", 1);
  tzset();
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
