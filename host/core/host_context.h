#pragma once
// What the running application lends the host's commands. The framework supplies it; tests fake it.
#include <filesystem>

#include "base/result.h"

namespace qrl {

class HostContext {
 public:
  virtual ~HostContext() = default;
  // $XDG_DATA_HOME/<identifier>; an error when the system names no data folder.
  virtual Result<std::filesystem::path> app_local_data_dir() = 0;
  // Ends the program with `code` once the current call has answered.
  virtual void request_exit(int code) = 0;
};

}  // namespace qrl
