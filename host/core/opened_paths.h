#pragma once
// File addresses handed over by the operating system, turned into absolute paths.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qrl {

// The absolute system path of a file URL that names no host or "localhost", percent-escapes
// decoded to the bytes they name (which need not be UTF-8: base/page_path.h turns them into text
// for the page). nullopt for any other URL, or one naming a NUL byte.
std::optional<std::string> file_url_to_path(std::string_view url);

// Keeps the URLs that denote local files, as paths, in order; drops the rest.
std::vector<std::string> opened_urls_to_paths(const std::vector<std::string>& urls);

}  // namespace qrl
