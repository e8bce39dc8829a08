#pragma once
// The updater service: asks the update feed over https (libsoup), downloads the package with progress
// events, verifies its minisign signature and replaces the running executable with it.
#include <optional>
#include <string>
#include <vector>

#include "core/registry.h"
#include "framework/framework.h"

namespace qrl::fw {

struct UpdaterSettings {
  std::vector<std::string> endpoints;  // https, with {{target}}, {{arch}}, {{current_version}}
  std::string pubkey;                  // base64 of a minisign public-key file
  std::string ca_file;                 // test only: the one certificate authority trusted instead of the system's
};

// The configured settings, or, in a program driven under --automation whose environment names a test
// settings file in QRL_TEST_UPDATER, that file's ({"endpoint", "pubkey", "ca"}; loopback addresses only).
Result<UpdaterSettings> updater_settings(const App& app);

// The processor architecture this program was built for ("x86_64", "aarch64", …).
const char* build_arch();

// updater: check, download_and_install {rid}. Progress reaches the calling window as the event
// "updater-download" {rid, event: "Started" {contentLength} | "Progress" {chunkLength} | "Finished"}.
void add_updater_service(CommandRegistry& registry, App& app);

}  // namespace qrl::fw
