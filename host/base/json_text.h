#pragma once
// Checks on JSON text before it is parsed into values, which are copied and destroyed recursively.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qrl {

// The deepest nesting a message from the page may have; its real calls stay far below.
inline constexpr size_t kMaxJsonDepth = 128;

// Whether the lists and objects of `text` nest at most `limit` deep (brackets inside strings do not count).
// Linear, and it reads malformed text too: the parser judges that afterwards.
bool json_depth_within(std::string_view text, size_t limit = kMaxJsonDepth);

// Bytes as the JSON text of a list of numbers ("[80,75,0]"), written straight from the bytes: a parsed
// list would hold one 16-byte value per byte.
std::string json_byte_list(const std::vector<uint8_t>& bytes);

}  // namespace qrl
