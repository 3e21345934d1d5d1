/*
 * Lets a test drive the real page from outside the process. After the first finished load it runs
 * a check script in the page, then reads standard input line by line and runs the script that
 * belongs to a known command. `readCommand` and `commandRead` call each other in turn to keep
 * reading, and `runScript` prints each outcome under the prefix of its command. Scripts run
 * asynchronously and the next line is read without waiting for them, so a test that needs an order
 * must wait for one result before sending the next command.
 */
#include "host/smoke_hook.h"

#include <gio/gunixinputstream.h>

#include <cstdlib>
#include <iostream>
#include <string>

namespace qasirola::host {
namespace {

// Runs as the body of an async function, which is why it can use `await` and `return` at the top
// level; `waitText` comes in as an argument. An inline script runs while it is being appended, so
// the flag can be checked on the very next line. The page text is polled every 100 ms for up to
// 20000 ms: `shown` is then true or false, and stays null when no text was asked for.
constexpr const char* LOADED_SCRIPT = R"JS(
const reply = await window.webkit.messageHandlers.qasirola.postMessage({ cmd: 'appState', args: {} });
const probe = document.createElement('script');
probe.textContent = 'window.__qasirolaInlineRan = true;';
document.head.appendChild(probe);
const inlineScriptBlocked = window.__qasirolaInlineRan !== true;
let shown = null;
if (waitText) {
  const until = Date.now() + 20000;
  while (Date.now() < until && !document.body.innerText.includes(waitText)) {
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  shown = document.body.innerText.includes(waitText);
}
const url = URL.createObjectURL(new Blob(['smoke download'], { type: 'application/octet-stream' }));
const link = document.createElement('a');
link.href = url;
link.download = 'smoke-download.qlpos';
document.body.appendChild(link);
link.click();
link.remove();
return JSON.stringify({ reply, inlineScriptBlocked, shown });
)JS";

// Listens beside the page's own listener, which still gets every event.
constexpr const char* SETUP_SCRIPT = R"JS(
const events = [];
const pageListener = window.__qasirolaEvent;
window.__qasirolaEvent = (record) => {
  events.push(typeof record === 'string' ? JSON.parse(record) : record);
  if (typeof pageListener === 'function') pageListener(record);
};
const reply = await window.webkit.messageHandlers.qasirola.postMessage({
  cmd: 'setupShop',
  args: { storeName: 'Smoke', ownerName: 'Owner', ownerPin: '1234', recoveryPassword: 'recovery-1' },
});
const until = Date.now() + 15000;
while (Date.now() < until && !events.some((e) => e.type === 'state' && e.phase === 'ready')) {
  await new Promise((resolve) => setTimeout(resolve, 50));
}
window.__qasirolaEvent = pageListener;
return JSON.stringify({ reply: { ok: reply.ok, phase: reply.result && reply.result.phase }, events });
)JS";

// Requests the bridge must refuse without harm, sent through the page's own message handler.
constexpr const char* LIMITS_SCRIPT = R"JS(
const post = (message) => window.webkit.messageHandlers.qasirola.postMessage(message);
const summary = (reply) => ({ ok: reply.ok, code: reply.error && reply.error.code, message: reply.error && reply.error.message });
let deep = {};
for (let i = 0; i < 100; i++) deep = [deep];
const tooDeep = summary(await post({ cmd: 'appState', args: { x: deep } }));
const tooLarge = summary(await post({ cmd: 'appState', args: { x: 'a'.repeat(9 * 1024 * 1024) } }));
const after = summary(await post({ cmd: 'appState', args: {} }));
return JSON.stringify({ tooDeep, tooLarge, after });
)JS";

// The sample receipt printed without the dialog on `printer`; then what must not print
// silently: a second print on the same arming, a kind other than receipts, a printer that is gone.
constexpr const char* SILENT_PRINT_SCRIPT = R"JS(
const post = (message) => window.webkit.messageHandlers.qasirola.postMessage(message);
// The shop's own receipt layout, with a footer in Arabic.
const preview = await post({ cmd: 'receiptPreview', args: { values: { receipt_footer: 'شكراً لزيارتكم' } } });
const receipt = preview.result;
const printOn = async (name) => {
  await post({ cmd: 'updateDeviceSettings', args: { changes: { printer: name } } });
  const armed = await post({ cmd: 'armSilentPrint', args: { kind: 'receipt' } });
  const printed = await post({ cmd: 'print_silently', args: { html: receipt } });
  return { armed: armed.result, printed: { ok: printed.ok, result: printed.result }, error: printed.error };
};
const first = await printOn(printer);
const again = await post({ cmd: 'print_silently', args: { html: receipt } });
const invoice = await post({ cmd: 'armSilentPrint', args: { kind: 'invoice' } });
const gone = await printOn('NoSuchPrinterHere');
return JSON.stringify({
  armed: first.armed,
  printed: first.printed,
  again: again.error && again.error.message,
  invoice: invoice.error && invoice.error.code,
  gone: { armed: gone.armed, error: gone.error && gone.error.message },
});
)JS";

// Null until `startSmokeHook` and again once the view is gone, so commands check it before use.
WebKitWebView* smokeView = nullptr;

// Each key in `arguments` becomes a variable of the script, and a promise the script returns is
// awaited before the callback runs. `prefix` is passed on as a bare pointer and read only then, so
// it must outlive the call; the callers pass string literals.
void runScript(const char* script, GVariant* arguments, const char* prefix) {
  webkit_web_view_call_async_javascript_function(
      smokeView, script, -1, arguments, nullptr, nullptr, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        GError* error = nullptr;
        JSCValue* value =
            webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
        const char* prefix = static_cast<const char*>(data);
        if (value) {
          char* text = jsc_value_to_string(value);
          std::cout << prefix << (text ? text : "") << std::endl;
          g_free(text);
          g_object_unref(value);
        } else {
          // A script that throws ends up here. The line keeps the command's prefix, so a test
          // waiting for that prefix still gets an answer.
          std::cout << prefix << "failed: " << (error ? error->message : "?") << std::endl;
        }
        if (error) g_error_free(error);
      },
      const_cast<char*>(prefix));
}

// Declared ahead because the two functions call each other.
void readCommand(GDataInputStream* input);

void commandRead(GObject* source, GAsyncResult* result, gpointer) {
  auto* input = G_DATA_INPUT_STREAM(source);
  // A read error also gives null, since no error is asked for, and ends the reading in the same
  // way.
  char* line = g_data_input_stream_read_line_finish(input, result, nullptr, nullptr);
  if (!line) return;  // end of input
  // The line arrives without its newline and must match exactly: "setup " with a trailing space is
  // ignored like an unknown command, and reading goes on.
  if (std::string(line) == "setup" && smokeView) runScript(SETUP_SCRIPT, nullptr, "smoke events: ");
  if (std::string(line) == "limits" && smokeView) runScript(LIMITS_SCRIPT, nullptr, "smoke limits: ");
  if (std::string(line).rfind("silent ", 0) == 0 && smokeView) {
    GVariantDict arguments;
    g_variant_dict_init(&arguments, nullptr);
    // "silent " has 7 characters, so "silent Front Desk" passes on "Front Desk", spaces included.
    // The dictionary copies the text, so `line` can be freed afterwards.
    g_variant_dict_insert(&arguments, "printer", "s", line + 7);
    runScript(SILENT_PRINT_SCRIPT, g_variant_dict_end(&arguments), "smoke silent: ");
  }
  g_free(line);
  readCommand(input);
}

// Returns at once and lets the main loop deliver the line, so the window stays responsive. A GIO
// stream allows one pending read at a time, so the next is requested only after the previous one
// has been delivered.
void readCommand(GDataInputStream* input) {
  g_data_input_stream_read_line_async(input, G_PRIORITY_DEFAULT, nullptr, commandRead, nullptr);
}

void loadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
  if (event != WEBKIT_LOAD_FINISHED) return;
  // Runs for the first finished load only. The window reloads the page when its process ends;
  // without this, that load would repeat the checks and start a second reader on standard input.
  g_signal_handlers_disconnect_by_func(view, reinterpret_cast<gpointer>(loadChanged), nullptr);
  const char* waitText = std::getenv("QASIROLA_SMOKE_TEXT");
  GVariantDict arguments;
  g_variant_dict_init(&arguments, nullptr);
  // The key goes in even when the variable is unset: the script reads `waitText` by name, and an
  // undeclared name would throw.
  g_variant_dict_insert(&arguments, "waitText", "s", waitText ? waitText : "");
  runScript(LOADED_SCRIPT, g_variant_dict_end(&arguments), "smoke: ");
  // FALSE leaves descriptor 0 open when the stream is closed, as it belongs to the whole process.
  GInputStream* standardInput = g_unix_input_stream_new(0, FALSE);
  readCommand(g_data_input_stream_new(standardInput));
  // The data stream holds its own reference to the stream beneath it.
  g_object_unref(standardInput);
}

}  // namespace

// Only the exact text "1" counts; "true" or "01" leaves the hook off.
bool smokeHookWanted() {
  const char* value = std::getenv("QASIROLA_SMOKE");
  return value && std::string(value) == "1";
}

void startSmokeHook(WebKitWebView* view) {
  smokeView = view;
  // GLib sets `smokeView` to null when the view is disposed, so a command that arrives late finds
  // no view instead of a dangling pointer.
  g_object_add_weak_pointer(G_OBJECT(view), reinterpret_cast<gpointer*>(&smokeView));
  // Must be connected before the page finishes loading: the finished event starts both the checks
  // and the reading of commands.
  g_signal_connect(view, "load-changed", G_CALLBACK(loadChanged), nullptr);
}

}  // namespace qasirola::host
