#pragma once
// The one way work reaches the main loop from another thread: an owned callable run once on the
// default main context. Every thread hop in the host goes through here.
#include <functional>

namespace qrl::fw {

// Runs `fn` on the main thread at the next idle moment; safe from any thread.
void post_to_main_loop(std::function<void()> fn);

// Whether the caller is the thread that runs the main loop.
bool on_main_thread();

}  // namespace qrl::fw
