/*
 * Moves the callable to the heap and hands it to a GLib idle source, whose destroy notify frees it
 * after the single run or if the source is dropped first.
 */
#include "framework/main_loop.h"

#include <glib.h>

namespace qrl::fw {

namespace {
gboolean run_posted(gpointer data) {
  (*static_cast<std::function<void()>*>(data))();
  return G_SOURCE_REMOVE;
}

void destroy_posted(gpointer data) { delete static_cast<std::function<void()>*>(data); }
}  // namespace

void post_to_main_loop(std::function<void()> fn) {
  g_idle_add_full(G_PRIORITY_DEFAULT, run_posted, new std::function<void()>(std::move(fn)), destroy_posted);
}

bool on_main_thread() { return g_main_context_is_owner(g_main_context_default()); }

}  // namespace qrl::fw
