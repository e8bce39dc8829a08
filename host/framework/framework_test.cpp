#include <brotli/encode.h>
#include <gtest/gtest.h>

#include "framework/framework.h"

namespace {

std::string compress(const std::string& s) {
  size_t size = BrotliEncoderMaxCompressedSize(s.size()) + 16;
  std::string out(size, '\0');
  EXPECT_TRUE(BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, s.size(),
                                    reinterpret_cast<const uint8_t*>(s.data()), &size,
                                    reinterpret_cast<uint8_t*>(out.data())));
  out.resize(size);
  return out;
}

TEST(PageFiles, ServesKnownPathsAndFallsBackToIndex) {
  std::string index = compress("<html>index</html>");
  std::string js = compress("export const x = 1;");
  std::vector<qrl::fw::PageFile> files = {
      {"/assets/main.js", "text/javascript; charset=utf-8", reinterpret_cast<const unsigned char*>(js.data()), js.size()},
      {"/index.html", "text/html; charset=utf-8", reinterpret_cast<const unsigned char*>(index.data()), index.size()},
  };
  auto served = qrl::fw::serve_page_file(files, "/assets/main.js");
  ASSERT_TRUE(served.ok());
  EXPECT_EQ(served.value().bytes, "export const x = 1;");
  EXPECT_EQ(served.value().mime, "text/javascript; charset=utf-8");
  for (const char* path : {"/", "/nowhere", "/assets/other.js", "/script/scene/12"}) {
    auto fallback = qrl::fw::serve_page_file(files, path);
    ASSERT_TRUE(fallback.ok()) << path;
    EXPECT_EQ(fallback.value().bytes, "<html>index</html>") << path;
  }
}

TEST(PageFiles, CorruptDataIsAnErrorNotGarbage) {
  const unsigned char junk[] = {1, 2, 3, 4, 5};
  std::vector<qrl::fw::PageFile> files = {{"/index.html", "text/html", junk, sizeof junk}};
  auto served = qrl::fw::serve_page_file(files, "/index.html");
  ASSERT_FALSE(served.ok());
  EXPECT_EQ(served.error(), "corrupt page file /index.html");
}

TEST(AppConfig, ReadsTheWindowAndPermissions) {
  auto c = qrl::fw::parse_app_config(R"({"productName":"Quorlin Writer","version":"0.9.0",
    "identifier":"com.quorlin.writer","windows":[{"label":"main","url":"index.html","width":1080,"height":810,
    "visible":false}],"permissions":{"main":{"window":["set_title","close"]}}})");
  ASSERT_TRUE(c.ok()) << c.error();
  ASSERT_EQ(c.value().windows.size(), 1u);
  EXPECT_EQ(c.value().windows[0].width, 1080);
  EXPECT_FALSE(c.value().windows[0].visible);
  EXPECT_EQ(c.value().permissions.names(),
            (std::vector<std::string>{"plugin:window|close", "plugin:window|set_title"}));
  EXPECT_EQ(qrl::fw::main_window_label(c.value()), "main");
}

TEST(AppConfig, BrokenConfigurationIsAnError) {
  EXPECT_FALSE(qrl::fw::parse_app_config("[]").ok());
  EXPECT_FALSE(qrl::fw::parse_app_config(R"({"productName":"x","version":"1"})").ok());
  EXPECT_FALSE(qrl::fw::parse_app_config(R"({"productName":"x","version":"1","identifier":"","windows":[]})").ok());
  EXPECT_FALSE(qrl::fw::parse_app_config(R"({"productName":"x","identifier":"a.b","windows":[]})").ok());
  EXPECT_FALSE(qrl::fw::parse_app_config(
                   R"({"productName":"x","identifier":"a.b","windows":[{"label":"main"}],"permissions":{"main":{"os":"platform"}}})")
                   .ok());
}

}  // namespace
