#pragma once

#include <functional>
#include <string_view>

namespace varnholt {

// Says whether `bytes` are a whole file as the caller writes it. Found after a
// save in place was cut short, such bytes were written since, by a later save
// that keeps its journal elsewhere (another user's), and are kept.
using CompleteFileTest = std::function<bool(std::string_view bytes)>;

} // namespace varnholt
