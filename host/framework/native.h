#pragma once
// Native handles for the few framework parts that must talk to GTK and WebKit directly (printing).
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "framework/framework.h"

namespace qrl::fw {
WebKitWebView* native_web_view(Window& window);
// Gives the view its input-method context (GTK's own, with the vertical-writing hint; the scripted
// test input method under --automation with QRL_IME=scripted).
void install_input_method(WebKitWebView* view, bool automation);
GtkWindow* native_window(Window& window);
}  // namespace qrl::fw
