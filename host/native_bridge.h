#pragma once

#include <webkit/webkit.h>

#include <memory>

namespace qasirola::app {
class Application;
}

namespace qasirola::host {

inline constexpr const char* MESSAGE_HANDLER = "qasirola";

// The bridge inside the window. The page posts {cmd, args} to
// window.webkit.messageHandlers.qasirola and its promise resolves to the reply record
// {ok, result | error}; the command runs on the shop thread and the answer comes back on the GTK
// main thread, which never waits for it. Core events go to window.__qasirolaEvent(record) as JSON
// text, in order; they wait in a queue while the page has no listener yet (loading, starting).
// Everything here runs on the GTK main thread.
class NativeBridge {
 public:
  // Registers the message handler on `manager`; create it before the view that uses the manager.
  NativeBridge(app::Application& app, WebKitUserContentManager* manager);
  ~NativeBridge();
  NativeBridge(const NativeBridge&) = delete;
  NativeBridge& operator=(const NativeBridge&) = delete;

  // The view events are pushed to; it may go away before the bridge.
  void attach(WebKitWebView* view);

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace qasirola::host
