#pragma once
// Checks on JSON text before it is parsed into values, which are copied and destroyed recursively.
#include <cstddef>
#include <string_view>

namespace qrl {

// The deepest nesting a message from the page may have; its real calls stay far below.
inline constexpr size_t kMaxJsonDepth = 128;

// Whether the lists and objects of `text` nest at most `limit` deep (brackets inside strings do not count).
// Linear, and it reads malformed text too: the parser judges that afterwards.
bool json_depth_within(std::string_view text, size_t limit = kMaxJsonDepth);

}  // namespace qrl
