#pragma once

#include <webkit/webkit.h>

namespace qasirola::host {

// For the window's smoke test, with QASIROLA_SMOKE=1. Once the page has loaded it calls appState
// through the page's own message handler, checks that the content policy blocks an inline script,
// waits (up to 20 s) for the text in QASIROLA_SMOKE_TEXT to show, offers a small blob: download,
// and prints "smoke: {reply, inlineScriptBlocked, shown}" to standard output. The line "setup" on
// standard input then creates a shop through the handler while listening to the core's events, and
// prints "smoke events: {reply, events}"; the line "limits" sends requests the bridge must refuse
// (too deep, too large) and prints "smoke limits: {tooDeep, tooLarge, after}"; the line "silent NAME"
// prints a receipt without the dialog on printer NAME and prints "smoke silent: {…}". The test looks at
// the window in between and closes it.
void startSmokeHook(WebKitWebView* view);

// True when QASIROLA_SMOKE=1.
bool smokeHookWanted();

}  // namespace qasirola::host
