#pragma once
// UTF-8 checks on raw bytes (file contents, file names).
#include <string>
#include <string_view>

namespace qrl {

bool is_valid_utf8(std::string_view bytes);

// Length of the well-formed UTF-8 sequence starting at byte `i`, or 0 when none starts there.
size_t utf8_sequence_length(std::string_view bytes, size_t i);

// Replaces each maximal ill-formed subsequence with U+FFFD, as the Unicode standard
// recommends; valid text passes unchanged.
std::string utf8_lossy(std::string_view bytes);

}  // namespace qrl
