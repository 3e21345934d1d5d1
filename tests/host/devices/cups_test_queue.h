#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace qasirola::host::testing {

class ChildProcess;

// A real CUPS queue for the printer tests: a raw queue whose jobs a small backend appends to a
// file. Starts cupsd when none runs, and undoes what it set up. Needs root.
class CupsTestQueue {
 public:
  static constexpr const char* NAME = "QasirolaTestQueue";

  // Empty when the queue is ready; otherwise why it could not be set up (the tests skip).
  std::string setUp();
  ~CupsTestQueue();

  // The bytes the backend has written so far, waiting until there are at least `size` of them
  // (up to 30 s).
  std::vector<unsigned char> captured(std::size_t size) const;

 private:
  std::unique_ptr<ChildProcess> cupsd_;
  bool installedBackend_ = false;
  bool addedQueue_ = false;
  std::filesystem::path captureFolder_;
  std::filesystem::path captureFile_;
};

// What `lpstat -d` names as the default destination, or "" when there is none.
std::string systemDefaultPrinter();

}  // namespace qasirola::host::testing
