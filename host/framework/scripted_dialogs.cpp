// The test backend of the dialogs: answers from a script file instead of a person. Chosen only when the
// program runs under --automation (see make_dialogs).
#include <fstream>
#include <sstream>

#include "framework/dialogs.h"

namespace qrl::fw {

namespace {

// Each question is first appended to the log beside the script, then one script line is used up as
// its answer. The done callback runs before the method returns.
class ScriptedDialogs final : public DialogBackend {
 public:
  explicit ScriptedDialogs(std::string path) : path_(std::move(path)) {}

  // With no answer left, or one that is not a string, the dialog counts as cancelled.
  void message(Window&, const MessageRequest& req, std::function<void(std::string)> done) override {
    record({{"type", "message"},
            {"title", req.title},
            {"message", req.message},
            {"kind", req.kind},
            {"buttons", req.buttons}});
    auto answer = next_answer();
    done(answer && answer->is_string() ? answer->get<std::string>() : req.cancel_label);
  }

  // A string gives one path and an array gives its string elements: ["/a", 5, "/b"] yields two
  // paths. Anything else yields an empty list.
  void choose_files(Window&, const FileRequest& req, std::function<void(std::vector<std::string>)> done) override {
    nlohmann::json filters = nlohmann::json::array();
    for (const auto& f : req.filters) filters.push_back({{"name", f.name}, {"extensions", f.extensions}});
    record({{"type", req.save ? "save" : "open"},
            {"title", req.title},
            {"defaultPath", req.default_path},
            {"filters", filters}});
    auto answer = next_answer();
    std::vector<std::string> paths;
    if (answer && answer->is_string()) paths.push_back(answer->get<std::string>());
    if (answer && answer->is_array())
      for (const auto& p : *answer)
        if (p.is_string()) paths.push_back(p.get<std::string>());
    done(std::move(paths));
  }

 private:
  void record(const nlohmann::json& question) {
    std::ofstream log(path_ + ".log", std::ios::app);
    // One question per line. The replace handler keeps invalid UTF-8 in a title or path from
    // throwing.
    log << question.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
  }

  // Takes the first line of the script; the test may append answers at any time.
  std::optional<nlohmann::json> next_answer() {
    std::ifstream in(path_);
    if (!in) return std::nullopt;
    std::string first, line;
    std::ostringstream rest;
    if (!std::getline(in, first)) return std::nullopt;
    while (std::getline(in, line)) rest << line << "\n";
    in.close();
    // Writes back all but the first line: from "Yes" and ["/a"], the first call takes "Yes" and
    // leaves ["/a"] for the next.
    std::ofstream out(path_, std::ios::trunc);
    out << rest.str();
    auto v = nlohmann::json::parse(first, nullptr, false);
    // A line that is not JSON has been used up all the same and counts as no answer.
    if (v.is_discarded()) return std::nullopt;
    return v;
  }

  std::string path_;
};

}  // namespace

std::unique_ptr<DialogBackend> make_scripted_dialogs(std::string script_path) {
  return std::make_unique<ScriptedDialogs>(std::move(script_path));
}

}  // namespace qrl::fw
