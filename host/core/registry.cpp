/*
 * Stores commands by exact name and runs them. Registration wraps a function in an Entry with
 * either now or later set, and dispatch() picks the branch by testing now. Unknown names and
 * thrown exceptions are answered through the same reply as ordinary results.
 */
#include "core/registry.h"

#include <cstdio>
#include <cstdlib>
#include <exception>

namespace qrl {

std::string command_not_found(std::string_view name) { return "Command " + std::string(name) + " not found"; }

std::string_view short_command_name(std::string_view name) {
  if (name.rfind("plugin:", 0) != 0) return name;
  const auto bar = name.find('|');
  // For "plugin:window|set_title" the bar is at 13, so the result starts at 14: "set_title". It is
  // a view into `name` and lives no longer than that text.
  return bar == std::string_view::npos ? name : name.substr(bar + 1);
}

void CommandRegistry::insert(std::string name, Entry entry) {
  // The key is copied, not moved, because the message below still needs `name`.
  if (!entries_.emplace(name, std::move(entry)).second) {
    std::fprintf(stderr, "command %s registered twice\n", name.c_str());
    std::abort();
  }
}

void CommandRegistry::add(std::string name, Now entry) { insert(std::move(name), Entry{std::move(entry), nullptr}); }

void CommandRegistry::add_later(std::string name, Later entry) {
  insert(std::move(name), Entry{nullptr, std::move(entry)});
}

bool CommandRegistry::contains(std::string_view name) const { return entries_.find(name) != entries_.end(); }

std::vector<std::string> CommandRegistry::names() const {
  std::vector<std::string> out;
  for (const auto& [name, entry] : entries_) out.push_back(name);
  return out;
}

void CommandRegistry::dispatch(const Call& call, Reply reply) const {
  const auto it = entries_.find(call.name);
  if (it == entries_.end()) {
    reply(Error{command_not_found(call.name)});
    return;
  }
  const Args args(call.args, short_command_name(call.name));
  // Exceptions must not cross the main loop's C callbacks; the page gets the text instead.
  try {
    if (it->second.now) {
      reply(it->second.now(args, call));
    } else {
      // A copy: the entry may throw after taking its reply.
      it->second.later(args, call, reply);
    }
  } catch (const std::exception& e) {
    reply(Error{e.what()});
  }
}

}  // namespace qrl
