#pragma once

namespace qasirola::host {

// The content policy of every page the program serves: scripts only from the embedded files (the
// SQLite module may compile), images from anywhere, network requests only over HTTPS, to plain
// HTTP on this machine and to the window's own message channel.
inline constexpr const char* CONTENT_SECURITY_POLICY =
    "default-src 'self'; "
    "script-src 'self' 'wasm-unsafe-eval'; "
    "style-src 'self' 'unsafe-inline'; "
    "img-src 'self' https: http: data: blob:; "
    "connect-src 'self' https: http://127.0.0.1:* http://localhost:* ipc:";

}  // namespace qasirola::host
