#pragma once
// Built-in platform services the page may reach as "plugin:NAME|COMMAND".
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "framework.h"

namespace qrl::fw {
CommandHandler window_service();
CommandHandler os_service();
CommandHandler app_service();
CommandHandler clipboard_service();

// Files the page may read through the fs service: those chosen in an open dialog, and the app's own folders.
class FsScope {
 public:
  void allow_file(const std::string& path);
  void allow_folder(const std::filesystem::path& folder);
  bool allows(const std::string& path) const;

 private:
  std::set<std::string> files_;
  std::vector<std::filesystem::path> folders_;
};

// Decodes UTF-8 with U+FFFD for invalid bytes and drops one leading byte-order mark.
std::string decode_text_lossy(const std::string& bytes);

CommandHandler fs_service(std::shared_ptr<FsScope> scope);
}  // namespace qrl::fw
