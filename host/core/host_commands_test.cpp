// The host's own commands as the page reaches them: through one registry holding every core area.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <future>
#include <thread>

#include "base/test_temp_dir.h"
#include "core/files.h"
#include "core/recovery.h"
#include "core/session.h"
#include "core/window_geometry.h"

namespace qrl {
namespace {
using nlohmann::json;
using testing::TempDir;

// Plays the running application: the folder can be taken away, exit codes are recorded instead of
// ending the process, and requests for the folder are counted.
struct FakeContext : HostContext {
  std::optional<std::filesystem::path> dir;
  std::vector<int> exits;
  int dir_queries = 0;
  Result<std::filesystem::path> app_local_data_dir() override {
    ++dir_queries;
    if (dir) return *dir;
    return Error{"unknown path"};
  }
  void request_exit(int code) override { exits.push_back(code); }
};

// Fixture with a new registry, scope and folder for every test. Tests send commands by name
// through the registry and use ok() or err() to assert which kind of answer comes back.
class Commands : public ::testing::Test {
 protected:
  Commands() {
    // This folder does not exist yet, so finding it later shows that a command wrote there. It has
    // to be set before add_recovery_commands, which asks for it while registering.
    ctx.dir = tmp / "data";
    access.scope.allow_folder(tmp.path());
    add_file_commands(registry, access);
    add_recovery_commands(registry, ctx, access);
    add_session_commands(registry, ctx, pending);
    add_window_commands(registry, ctx);
    ctx.dir_queries = 0;  // registration looked for the record the previous run left
  }
  // File commands answer from the file thread; the rest before dispatch returns.
  std::optional<Answer> call(const std::string& name, const json& args = json::object()) {
    // Shared with the callback, so that an answer arriving after the wait below has given up still
    // finds a live promise.
    auto answered = std::make_shared<std::promise<Answer>>();
    registry.dispatch(Call{name, args, "main"}, [answered](Answer a) { answered->set_value(std::move(a)); });
    auto future = answered->get_future();
    // A command that does not answer fails the test after a minute instead of hanging it. An
    // answer given before get_future was called is kept by the promise, so immediate commands work
    // too.
    if (future.wait_for(std::chrono::seconds(60)) != std::future_status::ready) return std::nullopt;
    return future.get();
  }
  // Reports a missing or failed answer as a test failure and returns null JSON, so the calling
  // test can go on to its next check. Null is also a normal answer; the failure recorded here
  // tells the two apart.
  json ok(const std::string& name, const json& args = json::object()) {
    auto answer = call(name, args);
    EXPECT_TRUE(answer.has_value()) << name;
    if (!answer) return json();
    EXPECT_TRUE(answer->ok()) << name << ": " << (answer->ok() ? "" : answer->error());
    return answer->ok() ? answer->value() : json();
  }
  std::string err(const std::string& name, const json& args) {
    auto answer = call(name, args);
    EXPECT_TRUE(answer.has_value()) << name;
    if (!answer) return "";
    EXPECT_FALSE(answer->ok()) << name << " " << args.dump();
    return answer->ok() ? "" : answer->error();
  }

  // Members are destroyed in reverse order: the registry goes first, then the access its commands
  // refer to, and the folder last of all.
  TempDir tmp;
  FakeContext ctx;
  PendingOpen pending;
  FileAccess access;
  CommandRegistry registry;
};

// One refused call: args is JSON text, parsed just before the call, and error is the entire
// expected message.
struct ArgCase {
  const char* command;
  const char* args;
  const char* error;
};

// Keys are checked in the order the command asks for them, whatever the JSON holds: with both
// width and height wrong, the message is about width.
TEST_F(Commands, ArgumentErrorsInDecodingOrder) {
  // Several numbers sit just past a limit: 4294967296 is one above the largest u32, 2147483648 and
  // -2147483649 are one outside i32, and 256 is one above u8. Integers out of range read as
  // invalid value, while another kind of JSON, even the whole number 2.0, reads as invalid type.
  const ArgCase cases[] = {
      {"write_file", R"({})",
       "invalid args `path` for command `write_file`: command write_file missing required key path"},
      {"write_file", R"({"path":"/tmp/x"})",
       "invalid args `content` for command `write_file`: command write_file missing required key content"},
      {"write_file", R"({"content":"x"})",
       "invalid args `path` for command `write_file`: command write_file missing required key path"},
      {"write_file", R"({"path":null,"content":""})",
       "invalid args `path` for command `write_file`: invalid type: null, expected a string"},
      {"write_file", R"({"path":5,"content":""})",
       "invalid args `path` for command `write_file`: invalid type: integer `5`, expected a string"},
      {"read_dropped_file", R"({"Path":"/tmp/x"})",
       "invalid args `path` for command `read_dropped_file`: command read_dropped_file missing required key path"},
      {"recovery_write", R"({"content":["a"]})",
       "invalid args `content` for command `recovery_write`: invalid type: sequence, expected a string"},
      // The first bad key ends the call; later keys are not examined.
      {"window_size_save", R"({"width":1.5,"height":"bad"})",
       "invalid args `width` for command `window_size_save`: invalid type: floating point `1.5`, expected u32"},
      {"window_size_save", R"({"width":-1,"height":600,"x":0,"y":0})",
       "invalid args `width` for command `window_size_save`: invalid value: integer `-1`, expected u32"},
      {"window_size_save", R"({"width":"800","height":600,"x":0,"y":0})",
       "invalid args `width` for command `window_size_save`: invalid type: string \"800\", expected u32"},
      {"window_size_save", R"({"width":2.0,"height":600,"x":0,"y":0})",
       "invalid args `width` for command `window_size_save`: invalid type: floating point `2.0`, expected u32"},
      {"window_size_save", R"({"width":4294967296,"height":600,"x":0,"y":0})",
       "invalid args `width` for command `window_size_save`: invalid value: integer `4294967296`, expected u32"},
      {"window_size_save", R"({"width":800,"height":true,"x":0,"y":0})",
       "invalid args `height` for command `window_size_save`: invalid type: boolean `true`, expected u32"},
      {"window_size_save", R"({"width":800,"height":600,"y":0})",
       "invalid args `x` for command `window_size_save`: command window_size_save missing required key x"},
      {"window_size_save", R"({"width":800,"height":600,"x":2147483648,"y":0})",
       "invalid args `x` for command `window_size_save`: invalid value: integer `2147483648`, expected i32"},
      {"window_size_save", R"({"width":800,"height":600,"x":0,"y":-2147483649})",
       "invalid args `y` for command `window_size_save`: invalid value: integer `-2147483649`, expected i32"},
      {"window_size_save", R"({"width":800,"height":600,"x":{},"y":0})",
       "invalid args `x` for command `window_size_save`: invalid type: map, expected i32"},
      {"window_size_save", R"({"width":800,"height":600,"x":0,"y":null})",
       "invalid args `y` for command `window_size_save`: invalid type: null, expected i32"},
      {"set_vertical_ime", R"({"vertical":"true"})",
       "invalid args `vertical` for command `set_vertical_ime`: invalid type: string \"true\", expected a boolean"},
      {"set_vertical_ime", R"({"vertical":1})",
       "invalid args `vertical` for command `set_vertical_ime`: invalid type: integer `1`, expected a boolean"},
      {"set_vertical_ime", R"({})",
       "invalid args `vertical` for command `set_vertical_ime`: command set_vertical_ime missing required key "
       "vertical"},
      {"write_bytes", R"({"path":"/tmp/x","bytes":[0,255,256]})",
       "invalid args `bytes` for command `write_bytes`: invalid value: integer `256`, expected u8"},
      {"write_bytes", R"({"path":"/tmp/x","bytes":[-1]})",
       "invalid args `bytes` for command `write_bytes`: invalid value: integer `-1`, expected u8"},
      {"write_bytes", R"({"path":"/tmp/x","bytes":[0.5]})",
       "invalid args `bytes` for command `write_bytes`: invalid type: floating point `0.5`, expected u8"},
      {"write_bytes", R"({"path":"/tmp/x","bytes":"AAEC"})",
       "invalid args `bytes` for command `write_bytes`: invalid type: string \"AAEC\", expected a sequence"},
      {"write_bytes", R"({"bytes":[1]})",
       "invalid args `path` for command `write_bytes`: command write_bytes missing required key path"},
      {"read_file_bytes", R"({"path":false})",
       "invalid args `path` for command `read_file_bytes`: invalid type: boolean `false`, expected a string"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(err(c.command, json::parse(c.args)), c.error) << c.command << " " << c.args;
  }
  // Nothing ran: no geometry was written, no data folder was even asked for.
  EXPECT_FALSE(std::filesystem::exists(tmp / "data"));
  // The table includes recovery_write and window_size_save, which need the folder once their
  // arguments are good, so zero shows that decoding comes first. The constructor's reset makes the
  // count start with this test's calls.
  EXPECT_EQ(ctx.dir_queries, 0);
}

TEST_F(Commands, NamesMatchExactly) {
  // Other capitals, a trailing space, a missing underscore and an empty name are not repaired; the
  // name comes back in the message exactly as sent.
  for (const char* name : {"Write_file", "WRITE_FILE", "write_file ", "writefile", "export_pdf", ""}) {
    EXPECT_EQ(err(name, json::object()), "Command " + std::string(name) + " not found") << name;
  }
}

// The vertical flag belongs to the process, not the fixture: the test expects it to start false
// and puts it back to false before ending.
TEST_F(Commands, SmallCommands) {
  EXPECT_EQ(ok("has_package_identity"), json(false));
  EXPECT_EQ(ok("has_package_identity", nullptr), json(false));

  EXPECT_FALSE(vertical_ime());
  EXPECT_EQ(ok("set_vertical_ime", {{"vertical", true}}), json(nullptr));
  EXPECT_TRUE(vertical_ime());
  err("set_vertical_ime", {{"vertical", "false"}});
  EXPECT_TRUE(vertical_ime()) << "a refused call leaves the flag";
  ok("set_vertical_ime", {{"vertical", false}, {"extra", 1}});
  EXPECT_FALSE(vertical_ime());

  EXPECT_EQ(ok("open_devtools"), json(nullptr));
  EXPECT_TRUE(ctx.exits.empty());
  EXPECT_EQ(ok("quit_app"), json(nullptr));
  EXPECT_EQ(ctx.exits, std::vector<int>{0});
}

// The first call hands over the queue and empties it; the second gets an empty array, not null.
TEST_F(Commands, FrontendReadyAnswersQueuedPathsOnce) {
  pending.deliver({"/a/one.qrlproj", "/a/two.qrldraft"});
  EXPECT_EQ(ok("frontend_ready"), json({"/a/one.qrlproj", "/a/two.qrldraft"}));
  EXPECT_EQ(ok("frontend_ready"), json::array());
}

TEST_F(Commands, TextFilesThroughTheBridge) {
  const std::string path = (tmp / "脚本.qrlproj").string();
  // The content looks like JSON but is passed as an opaque string, and its byte-order mark, CRLF
  // and LF survive both trips.
  const std::string text = "\xEF\xBB\xBF{\"proj\":1}\r\n第一稿\n";
  EXPECT_EQ(ok("write_file", {{"path", path}, {"content", text}, {"unknown", 1}}), json(nullptr));
  EXPECT_EQ(ok("read_dropped_file", {{"path", path}}), json(text));
  EXPECT_EQ(err("read_dropped_file", {{"path", (tmp / "missing").string()}}), "No such file or directory (os error 2)");
}

TEST_F(Commands, BytesThroughTheBridge) {
  const std::string path = (tmp / "a.docx").string();
  EXPECT_EQ(ok("write_bytes", {{"path", path}, {"bytes", {80, 75, 0, 255}}}), json(nullptr));
  // The answer is a binary value at this level, not an array of numbers, so it is compared with
  // json::binary.
  EXPECT_EQ(ok("read_file_bytes", {{"path", path}}), json::binary({80, 75, 0, 255}));
  // A refused byte list leaves the file as it was.
  err("write_bytes", {{"path", path}, {"bytes", {1, 256}}});
  // Decoding fails at 256 before the write is queued, so not even the good first byte reaches the
  // file.
  EXPECT_EQ(ok("read_file_bytes", {{"path", path}}), json::binary({80, 75, 0, 255}));
  EXPECT_EQ(err("read_file_bytes", {{"path", tmp.path().string()}}), "Is a directory (os error 21)");
}

TEST_F(Commands, RecoveryCycle) {
  EXPECT_EQ(ok("recovery_read"), json(nullptr));
  EXPECT_EQ(ok("recovery_write", {{"content", "{\"path\":null}"}}), json(nullptr));
  EXPECT_EQ(testing::slurp(tmp / "data" / "recovery.json"), "{\"path\":null}");
  // Comes back as a string holding JSON, not as a parsed object.
  EXPECT_EQ(ok("recovery_read"), json("{\"path\":null}"));
  EXPECT_EQ(ok("recovery_clear"), json(nullptr));
  EXPECT_EQ(ok("recovery_read"), json(nullptr));
  EXPECT_EQ(ok("recovery_clear"), json(nullptr));
}

TEST_F(Commands, DataFolderFailureAnswersItsText) {
  // Taken away after registration, which works because these commands ask the context anew when
  // they run.
  ctx.dir.reset();
  EXPECT_EQ(err("recovery_read", json::object()), "unknown path");
  EXPECT_EQ(err("recovery_clear", json::object()), "unknown path");
  EXPECT_EQ(err("recovery_write", {{"content", ""}}), "unknown path");
  EXPECT_EQ(err("window_size_save", {{"width", 800}, {"height", 600}, {"x", 0}, {"y", 0}}), "unknown path");
}

TEST_F(Commands, WindowSizeSave) {
  EXPECT_EQ(ok("window_size_save", {{"width", 1280}, {"height", 800}, {"x", -8}, {"y", 31}}), json(nullptr));
  EXPECT_EQ(testing::slurp(tmp / "data" / "window.json"), R"({"width":1280,"height":800,"x":-8,"y":31})");
  // A zero size succeeds and leaves the file untouched.
  EXPECT_EQ(ok("window_size_save", {{"width", 0}, {"height", 600}, {"x", 0}, {"y", 0}}), json(nullptr));
  EXPECT_EQ(ok("window_size_save", {{"width", 640}, {"height", 0}, {"x", 0}, {"y", 0}}), json(nullptr));
  EXPECT_EQ(testing::slurp(tmp / "data" / "window.json"), R"({"width":1280,"height":800,"x":-8,"y":31})");
}

}  // namespace
}  // namespace qrl

namespace qrl {
namespace {

// The page names files in its own form and only the writer's choices are reached; the work runs off
// the calling thread and answers in call order.
TEST_F(Commands, FilesOnlyInTheWritersScope) {
  TempDir outside;
  const std::string secret = (outside / "secret.txt").string();
  ASSERT_TRUE(write_file(secret, "secret").ok());
  const std::string refused = "forbidden path: the writer has not chosen the file " + secret;
  EXPECT_EQ(err("read_dropped_file", {{"path", secret}}), refused);
  EXPECT_EQ(err("read_file_bytes", {{"path", secret}}), refused);
  EXPECT_EQ(err("write_file", {{"path", secret}, {"content", "x"}}), refused);
  EXPECT_EQ(err("write_bytes", {{"path", secret}, {"bytes", {1}}}), refused);
  EXPECT_EQ(err("read_dropped_file", {{"path", "relative.txt"}}), "forbidden path: the writer has not chosen the file relative.txt");
  // Another spelling of a place inside the scope is the same place; a link out of it is not.
  ASSERT_EQ(::symlink(secret.c_str(), (tmp / "link.txt").c_str()), 0);
  EXPECT_EQ(err("read_dropped_file", {{"path", (tmp / "link.txt").string()}}),
            "forbidden path: the writer has not chosen the file " + (tmp / "link.txt").string());
  access.scope.allow_file(secret);
  // Goes through . and back up by .. to the same file, so comparing the strings would not match;
  // the scope has to compare places.
  const std::string other_spelling = (outside / "." / ".." / outside.path().filename() / "secret.txt").string();
  EXPECT_EQ(ok("read_dropped_file", {{"path", other_spelling}}), json("secret"));
  // The refused writes of x and of byte 1 never reached the file.
  EXPECT_EQ(testing::slurp(outside / "secret.txt"), "secret");
}

TEST_F(Commands, ShiftJisNamesRoundTripAndNulIsRefused) {
  const std::string raw = (tmp / "\x91\xE4\x96\x7B.qrlproj").string();
  // The page form of raw: each byte that is not valid UTF-8 travels as a four-byte character,
  // while 7B is plain ASCII and appears as {. Writing through this form has to create the file
  // under its raw name.
  const std::string page = (tmp / "\xF4\x8F\xBE\x91\xF4\x8F\xBF\xA4\xF4\x8F\xBE\x96{.qrlproj").string();
  EXPECT_EQ(ok("write_file", {{"path", page}, {"content", "台本"}}), json(nullptr));
  EXPECT_EQ(testing::slurp(raw), "台本");
  // The length 9 is given because a C string would end at the leading NUL. System calls also stop
  // there, so without the refusal the write could land in x.txt, which the next check rules out.
  EXPECT_EQ(err("write_file", {{"path", (tmp / "x.txt").string() + std::string("\0.qrlproj", 9)}, {"content", "x"}}),
            "invalid args `path` for command `write_file`: the path contains a NUL byte");
  EXPECT_FALSE(std::filesystem::exists(tmp / "x.txt"));
}

TEST_F(Commands, FileWorkAnswersFromAnotherThreadInCallOrder) {
  const auto caller = std::this_thread::get_id();
  // Shared with the file thread, which may still be leaving the last answer when the test moves on.
  struct Seen {
    std::mutex m;
    std::vector<std::pair<int, std::thread::id>> answers;
    std::vector<json> texts;
    std::promise<void> all;
  };
  auto seen = std::make_shared<Seen>();
  const std::string path = (tmp / "order.txt").string();
  for (int i = 0; i < 20; ++i) {
    // Even i writes its own number and odd i reads the file: call 6 writes "6" and call 7 must
    // read "6".
    const json args = i % 2 ? json{{"path", path}} : json{{"path", path}, {"content", std::to_string(i)}};
    registry.dispatch(Call{i % 2 ? "read_dropped_file" : "write_file", args, "main"}, [seen, i](Answer a) {
      std::lock_guard lock(seen->m);
      seen->texts.push_back(a.ok() ? a.value() : json(a.error()));
      seen->answers.emplace_back(i, std::this_thread::get_id());
      if (seen->answers.size() == 20) seen->all.set_value();
    });
  }
  // On a timeout the test stops here, since the indexing below needs all twenty entries.
  ASSERT_EQ(seen->all.get_future().wait_for(std::chrono::seconds(60)), std::future_status::ready);
  // Waits for the last callback to let go of the lock, which it still holds while it sets the
  // promise.
  std::lock_guard lock(seen->m);
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(seen->answers[i].first, i);
    EXPECT_NE(seen->answers[i].second, caller);
    EXPECT_EQ(seen->texts[i], i % 2 ? json(std::to_string(i - 1)) : json(nullptr));
  }
}

// Sets up a second registry on a data folder that already holds a record: registering the recovery
// commands reads it and allows the path it names.
TEST_F(Commands, RecoveryTrustsOnlyThePathThePreviousRunLeft) {
  TempDir outside;
  const std::string left = (outside / "left.qrlproj").string();
  const std::string later = (outside / "later.qrlproj").string();
  ASSERT_TRUE(recovery_write(tmp / "data", json{{"path", left}, {"content", "{}"}}.dump()).ok());
  FileAccess fresh;
  CommandRegistry next_run;
  add_file_commands(next_run, fresh);
  add_recovery_commands(next_run, ctx, fresh);
  EXPECT_TRUE(fresh.scope.allows(left));
  // The folder of the recorded file is not opened up with it: later.qrlproj lies beside
  // left.qrlproj and stays refused.
  EXPECT_FALSE(fresh.scope.allows(later));
  EXPECT_EQ(recovery_record_path(json{{"path", later}}.dump()), later);
  EXPECT_EQ(recovery_record_path("{\"path\":null}"), std::nullopt);
  // A hundred thousand open brackets are not a valid record; such deep nesting has to end in no
  // value, not in an exhausted stack.
  EXPECT_EQ(recovery_record_path(std::string(100000, '[')), std::nullopt);
}

}  // namespace
}  // namespace qrl
