/*
 * Prints one HTML document through a hidden web view, as a chain of callbacks on the main loop.
 * `printWithoutDialog` queues `startPrint`, which loads the document; the end of the load leads to
 * measuring its height, then to a print operation on a page of that length, and `finish` reports
 * the outcome. A single heap-allocated `SilentPrint` travels through the chain as callback data
 * and carries its state. Errors on the way only record a text; the report waits for the load or
 * the operation to end.
 */
#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <string>

#include "host/printer/spooler_errors.h"
#include "host/silent_print.h"

namespace qasirola::host {
namespace {

// A roll has no page length: the page is as long as the receipt, within these bounds.
constexpr double MIN_LENGTH_MM = 40;
constexpr double MAX_LENGTH_MM = 3000;
// Used when the script returns no usable height.
constexpr double FALLBACK_LENGTH_MM = 297;
// CSS counts 96 pixels to an inch of 25.4 mm, so a pixel is about 0.265 mm.
constexpr double MM_PER_CSS_PIXEL = 25.4 / 96;

// Lives from `printWithoutDialog` until the idle callback in `finish` deletes it. Once queued it
// is touched only on the main loop, so it needs no lock. `view` and `operation` each hold a
// reference; `operation` stays null when the load fails.
struct SilentPrint {
  app::SilentPrintJob job;
  std::string html;
  PrintDone done;
  WebKitWebView* view = nullptr;
  WebKitPrintOperation* operation = nullptr;
  std::string failure;  // the first failure's text
  bool finished = false;
};

void finish(SilentPrint* print) {
  // Some failures are followed by more than one "finished".
  if (print->finished) return;
  print->finished = true;
  // An empty `failure` is what tells the caller that the print succeeded.
  print->done(print->failure);
  // The view and the operation may still be inside their own signals: they go once those returned.
  g_idle_add_full(
      G_PRIORITY_DEFAULT_IDLE,
      [](gpointer data) -> gboolean {
        auto* done = static_cast<SilentPrint*>(data);
        if (done->operation) {
          // The handlers carry this struct as their data. They are cut first, so an operation that
          // something else still holds cannot call them after the delete.
          g_signal_handlers_disconnect_by_data(done->operation, done);
          g_object_unref(done->operation);
        }
        if (done->view) g_object_unref(done->view);
        delete done;
        return G_SOURCE_REMOVE;
      },
      print, nullptr);
}

// Only records the text: WebKit emits "finished" after "failed", and that signal leads to
// `finish`. A missing printer gives "open:" with its fixed code, another error "write:" with
// WebKit's code, and no error object "write:0".
void printFailed(WebKitPrintOperation*, GError* error, gpointer data) {
  auto* print = static_cast<SilentPrint*>(data);
  if (!print->failure.empty()) return;
  const bool gone = error && error->domain == WEBKIT_PRINT_ERROR && error->code == WEBKIT_PRINT_ERROR_PRINTER_NOT_FOUND;
  print->failure = gone ? "open:" + std::to_string(printer::PRINTER_NOT_FOUND)
                        : "write:" + std::to_string(error ? error->code : 0);
  std::cerr << "[qasirola-pos] silent print to " << print->job.printer << " failed: " << (error ? error->message : "?")
            << std::endl;
}

void printFinished(WebKitPrintOperation*, gpointer data) { finish(static_cast<SilentPrint*>(data)); }

// The caller owns the returned setup, which keeps its own copy of the paper size. Margins are set
// to 0 because GTK's defaults would take width from an already narrow roll.
GtkPageSetup* rollPage(int widthMm, double lengthMm) {
  GtkPaperSize* paper = gtk_paper_size_new_custom("qasirola-roll", "Receipt roll", widthMm, lengthMm, GTK_UNIT_MM);
  GtkPageSetup* page = gtk_page_setup_new();
  gtk_page_setup_set_orientation(page, GTK_PAGE_ORIENTATION_PORTRAIT);
  gtk_page_setup_set_paper_size(page, paper);
  gtk_page_setup_set_top_margin(page, 0, GTK_UNIT_MM);
  gtk_page_setup_set_bottom_margin(page, 0, GTK_UNIT_MM);
  gtk_page_setup_set_left_margin(page, 0, GTK_UNIT_MM);
  gtk_page_setup_set_right_margin(page, 0, GTK_UNIT_MM);
  gtk_paper_size_free(paper);
  return page;
}

void printOnPaper(SilentPrint* print, double lengthMm) {
  GtkPrintSettings* settings = gtk_print_settings_new();
  gtk_print_settings_set_printer(settings, print->job.printer.c_str());
  gtk_print_settings_set_n_copies(settings, 1);
  GtkPageSetup* page = rollPage(print->job.paperWidthMm, lengthMm);
  // The settings and the page setup both state a paper size; taking one from the other keeps them
  // equal.
  gtk_print_settings_set_paper_size(settings, gtk_page_setup_get_paper_size(page));

  WebKitPrintOperation* operation = webkit_print_operation_new(print->view);
  print->operation = operation;
  webkit_print_operation_set_print_settings(operation, settings);
  webkit_print_operation_set_page_setup(operation, page);
  // The operation holds its own references to both.
  g_object_unref(settings);
  g_object_unref(page);
  g_signal_connect(operation, "failed", G_CALLBACK(printFailed), print);
  g_signal_connect(operation, "finished", G_CALLBACK(printFinished), print);
  // The one call that prints without a dialog; it does nothing only in a sandboxed application,
  // which this program is not.
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  webkit_print_operation_print(operation);
  G_GNUC_END_IGNORE_DEPRECATIONS
}

// The page's length on the roll: the laid-out document's height.
void measured(GObject* view, GAsyncResult* result, gpointer data) {
  auto* print = static_cast<SilentPrint*>(data);
  double lengthMm = FALLBACK_LENGTH_MM;
  if (JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, nullptr)) {
    if (jsc_value_is_number(value)) {
      const double pixels = jsc_value_to_double(value);
      if (std::isfinite(pixels) && pixels > 0) {
        // For 600 pixels: 600 * 25.4 / 96 = 158.75, rounded up to 159, plus 5 gives 164 mm. For
        // 100 pixels the sum is 27 + 5 = 32, which is raised to 40. Rounding up and the extra 5 mm
        // leave slack, so the last line does not spill onto a second page.
        lengthMm = std::clamp(std::ceil(pixels * MM_PER_CSS_PIXEL) + 5, MIN_LENGTH_MM, MAX_LENGTH_MM);
      }
    }
    g_object_unref(value);
  }
  printOnPaper(print, lengthMm);
}

void loadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  if (event != WEBKIT_LOAD_FINISHED) return;
  auto* print = static_cast<SilentPrint*>(data);
  // Matches by data, so it removes the "load-failed" handler as well; a later load event cannot
  // start a second print.
  g_signal_handlers_disconnect_by_data(view, data);
  if (!print->failure.empty()) return finish(print);
  constexpr const char* HEIGHT = "document.documentElement.scrollHeight";
  // Works although scripts in the document are off: that setting covers only the markup's own
  // scripts, not those the program evaluates.
  webkit_web_view_evaluate_javascript(view, HEIGHT, -1, nullptr, nullptr, nullptr, measured, print);
}

gboolean loadFailed(WebKitWebView*, WebKitLoadEvent, char*, GError* error, gpointer data) {
  auto* print = static_cast<SilentPrint*>(data);
  if (print->failure.empty()) print->failure = "write:" + std::to_string(error ? error->code : 0);
  return FALSE;  // the load still ends with WEBKIT_LOAD_FINISHED
}

// On the window's thread.
gboolean startPrint(gpointer data) {
  auto* print = static_cast<SilentPrint*>(data);
  WebKitSettings* settings = webkit_settings_new();
  // The document is the core's receipt: nothing in it runs.
  webkit_settings_set_enable_javascript_markup(settings, FALSE);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  // An ephemeral session writes no website data to disk.
  WebKitNetworkSession* session = webkit_network_session_new_ephemeral();
  // No window ever adopts this view, so the floating reference is sunk here and released in
  // `finish`.
  print->view = WEBKIT_WEB_VIEW(g_object_ref_sink(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "settings", settings, "network-session", session, nullptr)));
  g_object_unref(settings);
  g_object_unref(session);
  g_signal_connect(print->view, "load-changed", G_CALLBACK(loadChanged), print);
  g_signal_connect(print->view, "load-failed", G_CALLBACK(loadFailed), print);
  webkit_web_view_load_html(print->view, print->html.c_str(), "about:blank");
  return G_SOURCE_REMOVE;
}

}  // namespace

// Only allocates and queues. `g_idle_add` may be called from any thread and runs `startPrint` on
// the default main context, where GTK and WebKit must be used.
void printWithoutDialog(app::SilentPrintJob job, std::string html, PrintDone done) {
  g_idle_add(startPrint, new SilentPrint{std::move(job), std::move(html), std::move(done), nullptr, nullptr, {}, false});
}

}  // namespace qasirola::host
