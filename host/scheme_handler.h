#pragma once

#include <webkit/webkit.h>

namespace qasirola::host {

// The program's own origin in the window: the embedded front end is served under app://pos/.
inline constexpr const char* APP_SCHEME = "app";
inline constexpr const char* APP_START_URI = "app://pos/";

// Registers the app scheme on `context` before its first view loads: every embedded file with its
// content type, the content policy and no caching; 404 for anything else. The scheme is marked
// secure (a secure context: WebCrypto) and CORS-enabled (module scripts load with crossorigin).
void registerAppScheme(WebKitWebContext* context);

}  // namespace qasirola::host
