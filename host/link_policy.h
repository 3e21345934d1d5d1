#pragma once

#include <string_view>

namespace qasirola::host {

enum class LinkAction {
  Stay,         // load it in the window
  OpenOutside,  // hand it to the system's handler (browser, mail, phone)
  Refuse,
};

// What the window does with a navigation to `uri`. Only the program's own pages stay, with the
// blank frames the page prints through and the blob: links of its downloads; web, mail and
// telephone links open outside; nothing ever opens a second view (`newWindow`).
LinkAction classifyLink(std::string_view uri, bool newWindow);

}  // namespace qasirola::host
