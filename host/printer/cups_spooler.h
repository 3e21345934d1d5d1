#pragma once

#include <memory>

#include "host/printer/spooler.h"

namespace qasirola::host::printer {

// The print system of a Linux till: the CUPS scheduler, jobs sent as raw data.
std::unique_ptr<RawSpooler> makeCupsSpooler();

}  // namespace qasirola::host::printer
