// The main window on Linux: GTK 4 with a WebKitGTK 6 web view showing the embedded front end from
// the program's own origin.
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <exception>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>

#include "app/application.h"
#include "host/downloads.h"
#include "host/link_policy.h"
#include "host/native_bridge.h"
#include "host/scheme_handler.h"
#include "host/smoke_hook.h"
#include "host/window.h"
#include "store/error_text.h"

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

// SIGTERM and SIGINT end the window at once; the last save after it has its own retries and a
// fallback file, since nobody may be there to answer a question.
gboolean closeOnSignal(gpointer window) {
  gtk_window_destroy(GTK_WINDOW(window));
  return G_SOURCE_CONTINUE;
}

// Closing by the user: the window goes only once the shop is saved. A failed save (a full disk)
// keeps the window open with the error and the choice to try again.
struct CloseBySaving {
  app::Application* app = nullptr;
  GtkWindow* window = nullptr;
  bool saving = false;
  bool ended = false;  // the window is gone; late answers change nothing
};

struct SaveAnswer {
  std::shared_ptr<CloseBySaving> state;
  std::string error;  // empty: saved
};

constexpr int RETRY = 1;

void forgetCloseState(gpointer data, GClosure*) { delete static_cast<std::shared_ptr<CloseBySaving>*>(data); }

void retryChosen(GtkDialog* dialog, int response, gpointer data) {
  // A copy: destroying the dialog lets go of `data`.
  const auto state = *static_cast<std::shared_ptr<CloseBySaving>*>(data);
  gtk_window_destroy(GTK_WINDOW(dialog));
  if (response == RETRY && !state->ended) gtk_window_close(state->window);
}

gboolean saveAnswered(gpointer data) {
  std::unique_ptr<SaveAnswer> answer(static_cast<SaveAnswer*>(data));
  auto& state = *answer->state;
  state.saving = false;
  if (state.ended) return G_SOURCE_REMOVE;
  if (answer->error.empty()) {
    state.ended = true;
    gtk_window_destroy(state.window);
    return G_SOURCE_REMOVE;
  }
  // The system's reason goes to the log; the cashier reads what to do.
  logLine("save before closing failed: " + answer->error);
  GtkWidget* dialog = gtk_message_dialog_new(state.window, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_NONE, "%s",
                                             "تعذّر حفظ البيانات، لذلك بقيت النافذة مفتوحة.");
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s",
                                           "تحقق من المساحة المتاحة على القرص ثم أعد المحاولة. لم يضِع شيء من البيانات.");
  gtk_dialog_add_button(GTK_DIALOG(dialog), "إلغاء", GTK_RESPONSE_CANCEL);
  gtk_dialog_add_button(GTK_DIALOG(dialog), "إعادة المحاولة", RETRY);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), RETRY);
  g_signal_connect_data(dialog, "response", G_CALLBACK(retryChosen), new std::shared_ptr<CloseBySaving>(answer->state),
                        forgetCloseState, GConnectFlags{});
  gtk_window_present(GTK_WINDOW(dialog));
  return G_SOURCE_REMOVE;
}

gboolean closeRequested(GtkWindow*, gpointer data) {
  const auto& state = *static_cast<std::shared_ptr<CloseBySaving>*>(data);
  if (state->ended) return FALSE;
  if (state->saving) return TRUE;
  state->saving = true;
  state->app->saveShop([state](std::exception_ptr error) {
    // On the shop thread: the answer goes back to the window's thread.
    g_idle_add(saveAnswered, new SaveAnswer{state, error ? store::errorText(error) : std::string()});
  });
  return TRUE;
}

void windowDestroyed(GtkWidget*, gpointer data) { (*static_cast<std::shared_ptr<CloseBySaving>*>(data))->ended = true; }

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
    auto closeState = std::make_shared<CloseBySaving>();
    closeState->app = &app;
    closeState->window = GTK_WINDOW(window);
    g_signal_connect_data(window, "close-request", G_CALLBACK(closeRequested),
                          new std::shared_ptr<CloseBySaving>(closeState), forgetCloseState, GConnectFlags{});
    g_signal_connect_data(window, "destroy", G_CALLBACK(windowDestroyed),
                          new std::shared_ptr<CloseBySaving>(closeState), forgetCloseState, GConnectFlags{});
    // A till's system sends SIGTERM at shutdown: the window ends and the last save follows.
    const guint onTerm = g_unix_signal_add(SIGTERM, closeOnSignal, window);
    const guint onInt = g_unix_signal_add(SIGINT, closeOnSignal, window);

    webkit_web_view_load_uri(view, APP_START_URI);
    gtk_window_present(GTK_WINDOW(window));
    g_main_loop_run(loop);
    closeState->ended = true;

    g_source_remove(onTerm);
    g_source_remove(onInt);
    g_main_loop_unref(loop);
  }

  g_object_unref(contentManager);
  g_object_unref(session);
  g_object_unref(context);
}

}  // namespace qasirola::host
