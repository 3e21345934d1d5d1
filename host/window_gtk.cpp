// The main window on Linux: GTK 4 with a WebKitGTK 6 web view showing the embedded front end from
// the program's own origin.
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <iostream>
#include <stdexcept>
#include <string>

#include "app/application.h"
#include "host/downloads.h"
#include "host/link_policy.h"
#include "host/native_bridge.h"
#include "host/scheme_handler.h"
#include "host/smoke_hook.h"
#include "host/window.h"

namespace qasirola::host {
namespace {

constexpr const char* WINDOW_TITLE = "Qasirola POS";
constexpr int WIDTH = 1366;
constexpr int HEIGHT = 800;
constexpr int MIN_WIDTH = 1024;
constexpr int MIN_HEIGHT = 640;

void logLine(const std::string& message) { std::cerr << "[qasirola-pos] " << message << std::endl; }

void openOutside(const char* uri) {
  GError* error = nullptr;
  if (!g_app_info_launch_default_for_uri(uri, nullptr, &error)) {
    logLine(std::string("cannot open ") + uri + ": " + (error ? error->message : "?"));
  }
  if (error) g_error_free(error);
}

gboolean decidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    return FALSE;  // responses: WebKit's own choice (show, or download what it cannot show)
  }
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  const bool newWindow = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION;
  switch (classifyLink(uri ? uri : "", newWindow)) {
    case LinkAction::Stay:
      webkit_policy_decision_use(decision);
      break;
    case LinkAction::OpenOutside:
      webkit_policy_decision_ignore(decision);
      // Only what the user clicked: a script cannot send the till's browser anywhere by itself.
      if (webkit_navigation_action_is_user_gesture(action) ||
          webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED) {
        openOutside(uri);
      }
      break;
    case LinkAction::Refuse:
      webkit_policy_decision_ignore(decision);
      break;
  }
  return TRUE;
}

// window.open and links to new windows never get a view of their own.
GtkWidget* createView(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

gboolean webProcessEnded(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer) {
  logLine(reason == WEBKIT_WEB_PROCESS_CRASHED ? "the page's process crashed; reloading"
                                               : "the page's process ended; reloading");
  webkit_web_view_load_uri(view, APP_START_URI);
  return FALSE;
}

gboolean closeOnSignal(gpointer window) {
  gtk_window_close(GTK_WINDOW(window));
  return G_SOURCE_CONTINUE;
}

}  // namespace

void runWindow(app::Application& app, const std::filesystem::path& dataFolder) {
  if (!gtk_init_check()) throw std::runtime_error("cannot open the display");

  WebKitWebContext* context = webkit_web_context_new();
  registerAppScheme(context);
  const auto storage = dataFolder / "webview";
  WebKitNetworkSession* session =
      webkit_network_session_new(storage.c_str(), (storage / "cache").c_str());
  const bool smoke = smokeHookWanted();
  saveDownloads(session, [smoke](const std::filesystem::path& path) {
    if (smoke) std::cout << "smoke download: " << path.string() << std::endl;
  });
  WebKitUserContentManager* contentManager = webkit_user_content_manager_new();

  {
    NativeBridge bridge(app, contentManager);
    auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "network-session", session,
                                              "user-content-manager", contentManager, nullptr));
    WebKitSettings* settings = webkit_web_view_get_settings(view);
    webkit_settings_set_enable_developer_extras(settings, FALSE);
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    bridge.attach(view);
    g_signal_connect(view, "decide-policy", G_CALLBACK(decidePolicy), nullptr);
    g_signal_connect(view, "create", G_CALLBACK(createView), nullptr);
    g_signal_connect(view, "web-process-terminated", G_CALLBACK(webProcessEnded), nullptr);
    if (smoke) startSmokeHook(view);

    GtkWidget* window = gtk_window_new();
    gtk_window_set_title(GTK_WINDOW(window), WINDOW_TITLE);
    gtk_window_set_default_size(GTK_WINDOW(window), WIDTH, HEIGHT);
    gtk_widget_set_size_request(GTK_WIDGET(view), MIN_WIDTH, MIN_HEIGHT);
    gtk_window_set_child(GTK_WINDOW(window), GTK_WIDGET(view));

    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    g_signal_connect_swapped(window, "destroy", G_CALLBACK(g_main_loop_quit), loop);
    // A till's system sends SIGTERM at shutdown: the same as closing the window.
    const guint onTerm = g_unix_signal_add(SIGTERM, closeOnSignal, window);
    const guint onInt = g_unix_signal_add(SIGINT, closeOnSignal, window);

    webkit_web_view_load_uri(view, APP_START_URI);
    gtk_window_present(GTK_WINDOW(window));
    g_main_loop_run(loop);

    g_source_remove(onTerm);
    g_source_remove(onInt);
    g_main_loop_unref(loop);
  }

  g_object_unref(contentManager);
  g_object_unref(session);
  g_object_unref(context);
}

}  // namespace qasirola::host
