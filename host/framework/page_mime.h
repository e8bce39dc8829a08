// The content type of a built page file, by its extension: the embedded pages and the bare test host
// serve the same files.
#pragma once

#include <filesystem>
#include <string>

inline std::string page_mime_type(const std::filesystem::path& p) {
  const std::string e = p.extension().string();
  if (e == ".html") return "text/html; charset=utf-8";
  if (e == ".js" || e == ".mjs") return "text/javascript; charset=utf-8";
  if (e == ".css") return "text/css; charset=utf-8";
  if (e == ".json") return "application/json; charset=utf-8";
  if (e == ".svg") return "image/svg+xml";
  if (e == ".png") return "image/png";
  if (e == ".woff2") return "font/woff2";
  if (e == ".txt") return "text/plain; charset=utf-8";
  return "application/octet-stream";
}
