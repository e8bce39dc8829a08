/*
 * Decides whether a path was granted to the page. allow_file and allow_folder record grants, and
 * allows checks a path against them; files go through real_place on both sides, so they are
 * compared in the same form. One mutex guards both lists.
 */
#include "core/path_scope.h"

#include <climits>
#include <cstdlib>
#include <optional>

namespace qrl {
namespace fs = std::filesystem;

namespace {

std::optional<fs::path> realpath_of(const fs::path& p) {
  char buf[PATH_MAX];
  if (!::realpath(p.c_str(), buf)) return std::nullopt;
  return fs::path(buf);
}

// Works on path components, not characters: "/a/bc" against "/a/b" gives "../bc" and is outside,
// while the folder itself gives "." and counts as inside.
bool inside(const fs::path& p, const fs::path& folder) {
  auto rel = p.lexically_relative(folder);
  return !rel.empty() && *rel.begin() != "..";
}

}  // namespace

fs::path real_place(const fs::path& path) {
  const fs::path p = path.lexically_normal();
  if (auto real = realpath_of(p)) return *real;
  // A file about to be created has no real path yet, so its folder is resolved and the name added.
  if (p.has_parent_path() && p.has_filename()) {
    if (auto dir = realpath_of(p.parent_path())) return *dir / p.filename();
  }
  return p;
}

void PathScope::allow_file(const std::string& path) {
  if (path.empty() || path.find('\0') != std::string::npos || !fs::path(path).is_absolute()) return;
  std::lock_guard lock(mutex_);
  files_.insert(real_place(path).string());
}

void PathScope::allow_folder(const fs::path& folder) {
  if (!folder.is_absolute()) return;
  std::lock_guard lock(mutex_);
  folders_.push_back(folder.lexically_normal());
}

bool PathScope::allows(const std::string& path) const {
  if (path.empty() || path.find('\0') != std::string::npos || !fs::path(path).is_absolute()) return false;
  const fs::path place = real_place(path);
  std::lock_guard lock(mutex_);
  if (files_.count(place.string())) return true;
  for (const auto& folder : folders_) {
    // The folder may come into being later: compare with its real place as it is now.
    if (inside(place, folder) || inside(place, real_place(folder))) return true;
  }
  return false;
}

Error not_chosen(const std::string& page_path) {
  return Error{"forbidden path: the writer has not chosen the file " + page_path};
}

}  // namespace qrl
