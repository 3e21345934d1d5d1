/*
 * Carries messages between a web page and the application, keeping GTK and WebKit calls on the
 * main thread. A page message goes through `received` to the command registry, and its reply
 * record comes back through `onMainThread` to `answer`. Core events take the other way: they are
 * turned to text where they are published, queued on the main thread, and sent by `pump` one call
 * at a time, with `pushed` choosing between the next event and a retry. Work that may finish late
 * holds `State` weakly, so it does nothing to a bridge that is gone.
 */
#include "host/native_bridge.h"

#include <deque>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "app/application.h"
#include "app/bridge_request.h"

namespace qasirola::host {
namespace {

using app::Json;

constexpr guint RETRY_EVENT_MS = 200;
// A page that never listens must not make the queue grow without end.
constexpr std::size_t MAX_QUEUED_EVENTS = 1000;

// Delivers one event; false when the page has no listener yet.
constexpr const char* PUSH_EVENT =
    "const listener = window.__qasirolaEvent;"
    "if (typeof listener !== 'function') return false;"
    "listener(record);"
    "return true;";

// Runs `fn` on the GTK main thread, later, whichever thread asks.
void onMainThread(std::function<void()> fn) {
  // `G_PRIORITY_DEFAULT` puts the callback level with ordinary events; idle priority would hold it
  // back while the window is busy. The destroy notify frees the heap copy of `fn` once the source
  // is removed.
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      new std::function<void()>(std::move(fn)), [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

// Compact JSON on one line. Invalid UTF-8 is replaced, where the default error handler would throw
// in the middle of a reply or event.
std::string toText(const Json& record) { return record.dump(-1, ' ', false, Json::error_handler_t::replace); }

}  // namespace

// Shared ownership exists for the weak pointers handed to callbacks; the signal handlers get a raw
// pointer instead and must be disconnected before this is destroyed.
struct NativeBridge::State : std::enable_shared_from_this<NativeBridge::State> {
  explicit State(app::Application& a) : app(a) {}

  void received(JSCValue* value, WebKitScriptMessageReply* reply) {
    // The answer comes after this handler has returned, so the context and the reply each need a
    // reference of their own until then.
    JSCContext* context = JSC_CONTEXT(g_object_ref(jsc_value_get_context(value)));
    webkit_script_message_reply_ref(reply);
    std::weak_ptr<State> weak = weak_from_this();
    // May be called from whichever thread finishes the command, but once per message: each call
    // gives up the two references taken above.
    auto done = [weak, reply, context](Json record) {
      onMainThread([weak, reply, context, record = std::move(record)] {
        if (const auto self = weak.lock()) {
          self->answer(reply, context, record);
        } else {
          // The bridge is gone, so the promise gets no record, but the references must still be
          // dropped.
          webkit_script_message_reply_unref(reply);
          g_object_unref(context);
        }
      });
    };
    // The message as JSON text, held to the same limits as in browser mode. A value the page cannot
    // turn into JSON (too deep for its own stack, a cycle) leaves an exception in the context, which
    // is cleared here.
    std::unique_ptr<char, decltype(&g_free)> text(jsc_value_to_json(value, 0), &g_free);
    if (!text) {
      jsc_context_clear_exception(context);
      // Takes the same route as a command's answer, so the page sees an ordinary error record.
      done(app::errorReply(std::make_exception_ptr(app::malformedRequest())));
      return;
    }
    app::handleRequest(app.commands(), text.get(), std::move(done));
  }

  // Resolves the page's promise with `record`; releases the reply and the context.
  void answer(WebKitScriptMessageReply* reply, JSCContext* context, const Json& record) {
    JSCValue* value = jsc_value_new_from_json(context, toText(record).c_str());
    webkit_script_message_reply_return_value(reply, value);
    g_object_unref(value);
    webkit_script_message_reply_unref(reply);
    g_object_unref(context);
  }

  void queue(std::string record) {
    if (events.size() >= MAX_QUEUED_EVENTS) events.pop_front();
    events.push_back(std::move(record));
    pump();
  }

  // Can be called at any moment: it returns unless a page is ready and no call or retry is
  // outstanding. One call at a time keeps the events in order.
  void pump() {
    if (!view || !pageLoaded || pushing || retryPending || events.empty()) return;
    pushing = true;
    GVariantDict arguments;
    g_variant_dict_init(&arguments, nullptr);
    // Passed as an argument, the text reaches the script as the variable `record` and needs no
    // quoting.
    g_variant_dict_insert(&arguments, "record", "s", events.front().c_str());
    webkit_web_view_call_async_javascript_function(
        view, PUSH_EVENT, -1, g_variant_dict_end(&arguments), nullptr, nullptr, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
          // Takes back the weak pointer allocated for this call, so it is freed on every path.
          std::unique_ptr<std::weak_ptr<State>> weak(static_cast<std::weak_ptr<State>*>(data));
          GError* error = nullptr;
          JSCValue* value =
              webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
          // Only a boolean true counts. A script error or a vanished page gives no value, and is
          // retried just like a missing listener.
          const bool delivered = value && jsc_value_is_boolean(value) && jsc_value_to_boolean(value);
          if (value) g_object_unref(value);
          if (error) g_error_free(error);
          if (const auto self = weak->lock()) self->pushed(delivered);
        },
        new std::weak_ptr<State>(weak_from_this()));
  }

  void pushed(bool delivered) {
    pushing = false;
    if (delivered) {
      if (!events.empty()) events.pop_front();
      pump();
      return;
    }
    // No listener yet: the same event again a little later.
    retryPending = true;
    std::weak_ptr<State> weak = weak_from_this();
    g_timeout_add_full(
        G_PRIORITY_DEFAULT, RETRY_EVENT_MS,
        [](gpointer data) -> gboolean {
          if (const auto self = static_cast<std::weak_ptr<State>*>(data)->lock()) {
            // Cleared first, because `pump` returns at once while it is set.
            self->retryPending = false;
            self->pump();
          }
          return G_SOURCE_REMOVE;
        },
        new std::weak_ptr<State>(weak), [](gpointer data) { delete static_cast<std::weak_ptr<State>*>(data); });
  }

  // A new load discards the old page's listener, so pushing stops at the start and resumes at the
  // finish. The stages between change nothing.
  void loadChanged(WebKitLoadEvent event) {
    if (event == WEBKIT_LOAD_STARTED) pageLoaded = false;
    if (event == WEBKIT_LOAD_FINISHED) {
      pageLoaded = true;
      pump();
    }
  }

  // Must outlive the bridge, whose destructor still unsubscribes from it.
  app::Application& app;
  WebKitUserContentManager* manager = nullptr;
  gulong messageHandler = 0;
  // Not owned; GObject sets it to null when the view is destroyed.
  WebKitWebView* view = nullptr;
  gulong loadHandler = 0;
  std::uint64_t subscription = 0;
  std::deque<std::string> events;
  // Set only by a finish signal seen after `attach`, so attach the view before loading its page.
  bool pageLoaded = false;
  bool pushing = false;
  bool retryPending = false;
};

NativeBridge::NativeBridge(app::Application& app, WebKitUserContentManager* manager)
    : state_(std::make_shared<State>(app)) {
  state_->manager = WEBKIT_USER_CONTENT_MANAGER(g_object_ref(manager));
  // Connected before the name is registered, so no message can arrive unheard.
  state_->messageHandler = g_signal_connect(
      manager, "script-message-with-reply-received::qasirola",
      G_CALLBACK(+[](WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer data) -> gboolean {
        static_cast<State*>(data)->received(value, reply);
        // TRUE tells WebKit that the message is handled and that the reply may come later.
        return TRUE;
      }),
      state_.get());
  if (!webkit_user_content_manager_register_script_message_handler_with_reply(manager, MESSAGE_HANDLER, nullptr)) {
    throw std::runtime_error("cannot register the message handler");
  }

  std::weak_ptr<State> weak = state_;
  state_->subscription = app.events().subscribe([weak](const Json& event) {
    // The text is made at once because `event` is only a reference; the queue itself is touched on
    // the main thread alone.
    onMainThread([weak, text = toText(event)]() mutable {
      if (const auto self = weak.lock()) self->queue(std::move(text));
    });
  });
}

// The signal handlers hold a raw `State` pointer, so they are disconnected while `state_` is still
// alive. A null view has already taken its handler with it.
NativeBridge::~NativeBridge() {
  state_->app.events().unsubscribe(state_->subscription);
  if (state_->view) {
    g_signal_handler_disconnect(state_->view, state_->loadHandler);
    // Otherwise GObject would later write null into freed memory.
    g_object_remove_weak_pointer(G_OBJECT(state_->view), reinterpret_cast<gpointer*>(&state_->view));
  }
  g_signal_handler_disconnect(state_->manager, state_->messageHandler);
  webkit_user_content_manager_unregister_script_message_handler(state_->manager, MESSAGE_HANDLER, nullptr);
  g_object_unref(state_->manager);
}

void NativeBridge::attach(WebKitWebView* view) {
  state_->view = view;
  g_object_add_weak_pointer(G_OBJECT(view), reinterpret_cast<gpointer*>(&state_->view));
  state_->loadHandler = g_signal_connect(
      view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer data) {
        static_cast<State*>(data)->loadChanged(event);
      }),
      state_.get());
}

}  // namespace qasirola::host
