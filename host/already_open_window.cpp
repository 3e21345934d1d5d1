// The window a second copy shows instead of the shop: plain GTK, no web view, so nothing is
// written to the data folder the running copy owns.
#include <glib-unix.h>
#include <gtk/gtk.h>

#include <iostream>

#include "host/data_folder_lock.h"
#include "host/smoke_hook.h"
#include "host/window.h"

namespace qasirola::host {
namespace {

constexpr const char* WINDOW_TITLE = "Qasirola POS";
constexpr const char* CLOSE_LABEL = "إغلاق";

// Runs from the main loop rather than inside the signal handler, so calling GTK here is allowed.
// Keeping the source installed leaves its id valid for the removal after the loop; G_SOURCE_REMOVE
// would make that removal fail with a warning.
gboolean closeOnSignal(gpointer window) {
  gtk_window_close(GTK_WINDOW(window));
  return G_SOURCE_CONTINUE;
}

// Escapes the text as it fills the format, so "&" or "<" in it shows literally. The format must
// hold exactly one %s.
GtkWidget* label(const char* text, const char* markupFormat) {
  GtkWidget* widget = gtk_label_new(nullptr);
  char* markup = g_markup_printf_escaped(markupFormat, text);
  gtk_label_set_markup(GTK_LABEL(widget), markup);
  g_free(markup);
  gtk_label_set_wrap(GTK_LABEL(widget), TRUE);
  gtk_label_set_max_width_chars(GTK_LABEL(widget), 48);
  gtk_label_set_justify(GTK_LABEL(widget), GTK_JUSTIFY_CENTER);
  return widget;
}

}  // namespace

void showShopAlreadyOpen() {
  // Without a usable display this returns false, and the function ends with no window shown.
  if (!gtk_init_check()) return;
  gtk_widget_set_default_direction(GTK_TEXT_DIR_RTL);

  GtkWidget* window = gtk_window_new();
  gtk_window_set_title(GTK_WINDOW(window), WINDOW_TITLE);
  gtk_window_set_resizable(GTK_WINDOW(window), FALSE);

  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 16);
  gtk_widget_set_margin_top(box, 32);
  gtk_widget_set_margin_bottom(box, 24);
  gtk_widget_set_margin_start(box, 32);
  gtk_widget_set_margin_end(box, 32);
  gtk_box_append(GTK_BOX(box), label(SHOP_ALREADY_OPEN, "<span size='x-large' weight='bold'>%s</span>"));
  gtk_box_append(GTK_BOX(box), label(SHOP_ALREADY_OPEN_HINT, "%s"));
  GtkWidget* close = gtk_button_new_with_label(CLOSE_LABEL);
  gtk_widget_set_halign(close, GTK_ALIGN_CENTER);
  g_signal_connect_swapped(close, "clicked", G_CALLBACK(gtk_window_close), window);
  gtk_box_append(GTK_BOX(box), close);
  gtk_window_set_child(GTK_WINDOW(window), box);
  gtk_window_set_default_widget(GTK_WINDOW(window), close);

  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  // The close button and both signals go through gtk_window_close; the destroy that follows ends
  // the loop.
  g_signal_connect_swapped(window, "destroy", G_CALLBACK(g_main_loop_quit), loop);
  const guint onTerm = g_unix_signal_add(SIGTERM, closeOnSignal, window);
  const guint onInt = g_unix_signal_add(SIGINT, closeOnSignal, window);
  // Connected before the window is presented, or the first map could pass unreported.
  if (smokeHookWanted()) {
    g_signal_connect(window, "map", G_CALLBACK(+[](GtkWidget*, gpointer) {
                       std::cout << "smoke refused: " << SHOP_ALREADY_OPEN << std::endl;
                     }),
                     nullptr);
  }
  gtk_window_present(GTK_WINDOW(window));
  gtk_widget_grab_focus(close);
  g_main_loop_run(loop);

  // Both sources still hold the destroyed window's pointer, so they must go before another main
  // loop could dispatch them.
  g_source_remove(onTerm);
  g_source_remove(onInt);
  g_main_loop_unref(loop);
}

}  // namespace qasirola::host
