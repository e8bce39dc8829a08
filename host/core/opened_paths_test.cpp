/*
 * Pins down which URLs become local paths and what bytes come out. One table drives
 * file_url_to_path, pairing each URL with its path or with nullopt for a refusal; a second test
 * covers the filtering of a list.
 */
#include "core/opened_paths.h"

#include <gtest/gtest.h>

namespace qrl {
namespace {
using Paths = std::vector<std::string>;

TEST(FileUrlToPath, Table) {
  // The host rows show that localhost matches in either case but only as the whole name:
  // localhost.example is refused. A broken escape is no refusal; "100%" and "%zz" pass through
  // unchanged.
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"file:///home/u/%E8%84%9A%E6%9C%AC.qrlproj", "/home/u/脚本.qrlproj"},
      {"file:///home/u/my%20script.qrlproj", "/home/u/my script.qrlproj"},
      {"file:///home/u/raw 台本.qrlproj", "/home/u/raw 台本.qrlproj"},
      {"file://localhost/tmp/a.qrldraft", "/tmp/a.qrldraft"},
      {"file://LocalHost/tmp/a.qrldraft", "/tmp/a.qrldraft"},
      {"FILE:///tmp/a", "/tmp/a"},
      {"file:/tmp/a", "/tmp/a"},
      {"file:///tmp/a%2Fb", "/tmp/a/b"},
      {"file:///tmp/a%23b?query#fragment", "/tmp/a#b"},
      {"file:///tmp/./x/../y", "/tmp/y"},
      {"file:///tmp/100%", "/tmp/100%"},
      {"file:///tmp/%zz", "/tmp/%zz"},
      // Names that are not UTF-8 keep their bytes: the page gets them in a form that maps back.
      {"file:///tmp/%FF%FEx", "/tmp/\xFF\xFEx"},
      {"file:///tmp/%E8%84.txt", "/tmp/\xE8\x84.txt"},
      {"file:///tmp/%91%E4%96%7B.qrlproj", "/tmp/\x91\xE4\x96\x7B.qrlproj"},
      {"file:///tmp/x.txt%00.qrlproj", std::nullopt},
      {"file://server/share/a.qrlproj", std::nullopt},
      {"file://localhost.example/a", std::nullopt},
      {"https://example.com/a.qrlproj", std::nullopt},
      {"mailto:a@example.com", std::nullopt},
      {"/tmp/plain-path", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [url, want] : cases) EXPECT_EQ(file_url_to_path(url), want) << url;
}

TEST(OpenedUrlsToPaths, KeepsLocalFilesInOrder) {
  // Refused URLs sit before and between the local ones, so both filtering and order are tested.
  // The parentheses keep the macro from splitting the list at its comma.
  EXPECT_EQ(opened_urls_to_paths({"https://example.com/x", "file:///b/second.qrlproj", "ftp://h/x",
                                  "file:///a/first%20one.qrldraft"}),
            (Paths{"/b/second.qrlproj", "/a/first one.qrldraft"}));
  EXPECT_EQ(opened_urls_to_paths({}), Paths{});
}

}  // namespace
}  // namespace qrl
