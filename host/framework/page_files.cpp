/*
 * Looks a page file up by exact path and unpacks its Brotli data on each call. A path not in the
 * list gets /index.html as a success; errors mean a missing index or a failed decode.
 */
#include <brotli/decode.h>

#include "framework/framework.h"

namespace qrl::fw {

namespace {

Result<std::string> decompress(const PageFile& f) {
  std::string out;
  BrotliDecoderState* st = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
  if (!st) return Error{"out of memory"};
  size_t avail_in = f.brotli_size;
  const uint8_t* next_in = f.brotli;
  BrotliDecoderResult r = BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT;
  // Each round drains up to 64 KiB: 150000 bytes take three, the last giving 18928.
  while (r == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) {
    uint8_t buf[65536];
    size_t avail_out = sizeof buf;
    uint8_t* next_out = buf;
    r = BrotliDecoderDecompressStream(st, &avail_in, &next_in, &avail_out, &next_out, nullptr);
    out.append(reinterpret_cast<char*>(buf), sizeof buf - avail_out);
  }
  BrotliDecoderDestroyInstance(st);
  // All input was supplied at the start, so a decoder asking for more means truncated data.
  if (r != BROTLI_DECODER_RESULT_SUCCESS) return Error{std::string("corrupt page file ") + f.path};
  return out;
}

}  // namespace

Result<ServedFile> serve_page_file(const std::vector<PageFile>& files, const std::string& path) {
  const PageFile* index = nullptr;
  for (const auto& f : files) {
    if (path == f.path) {
      auto bytes = decompress(f);
      if (!bytes) return Error{bytes.error()};
      return ServedFile{f.mime, std::move(bytes.value())};
    }
    if (std::string_view(f.path) == "/index.html") index = &f;
  }
  if (!index) return Error{"no page files"};
  auto bytes = decompress(*index);
  if (!bytes) return Error{bytes.error()};
  return ServedFile{index->mime, std::move(bytes.value())};
}

}  // namespace qrl::fw
