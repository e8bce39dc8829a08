#pragma once
// The host's command surface: every command the page may call is one entry here, found by its exact
// name ("write_file", "plugin:window|set_title"). An entry answers now (returns its answer) or later
// (answers once through its reply, from any thread). The registry knows no window toolkit: the
// bridge turns a page's message into a Call and delivers the answer.
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/args.h"
#include "base/result.h"

namespace qrl {

using Answer = Result<nlohmann::json>;

// Delivers a call's answer. Called exactly once per call, on any thread.
using Reply = std::function<void(Answer)>;

// One call from a page.
struct Call {
  std::string name;        // as the page wrote it
  nlohmann::json args;     // the argument object
  std::string window;      // label of the window whose page made the call
};

class CommandRegistry {
 public:
  // Answers before returning.
  using Now = std::function<Answer(const Args&, const Call&)>;
  // Answers through `reply`, now or later, on any thread. `args` and `call` live until the entry
  // returns: whatever it keeps for later it copies.
  using Later = std::function<void(const Args&, const Call&, Reply)>;

  // Registers `name`; a name registered twice is a programming error and aborts.
  void add(std::string name, Now entry);
  void add_later(std::string name, Later entry);

  bool contains(std::string_view name) const;
  std::vector<std::string> names() const;

  // Runs the call's entry with its arguments decoded under the command's short name (the part after
  // "|" for "plugin:SERVICE|COMMAND"). An unknown name answers command_not_found; an entry that
  // throws answers the exception's text.
  void dispatch(const Call& call, Reply reply) const;

 private:
  struct Entry {
    Now now;
    Later later;
  };
  void insert(std::string name, Entry entry);

  std::map<std::string, Entry, std::less<>> entries_;
};

// "Command NAME not found".
std::string command_not_found(std::string_view name);

// The name argument errors use: "set_title" for "plugin:window|set_title", else the name itself.
std::string_view short_command_name(std::string_view name);

}  // namespace qrl
