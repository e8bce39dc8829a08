#pragma once
// The files the page may read and write: those the writer chose in this run (open and save dialogs,
// drops, files handed over by the command line or the file manager) and the program's own folders.
// The page is our own code, but a path it names is only trusted when the writer chose it, so a
// script smuggled into the page cannot turn the file commands into a way to read or write anything.
// Places are compared by their real location (links and ".." resolved), so another spelling of a
// chosen file is the same file and a link planted beside it is not.
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "base/result.h"

namespace qrl {

class PathScope {
 public:
  // System paths (bytes), absolute; a relative path is ignored.
  void allow_file(const std::string& path);
  void allow_folder(const std::filesystem::path& folder);
  // Whether `path` (a system path) is a chosen file or lies inside an allowed folder. Safe from any thread.
  bool allows(const std::string& path) const;

 private:
  mutable std::mutex mutex_;
  std::set<std::string> files_;
  std::vector<std::filesystem::path> folders_;
};

// The real place of a path: the file's own when it exists, else its folder's followed by its name.
std::filesystem::path real_place(const std::filesystem::path& path);

// "forbidden path: the writer has not chosen the file PATH": the refusal of a path outside the scope.
Error not_chosen(const std::string& page_path);

}  // namespace qrl
