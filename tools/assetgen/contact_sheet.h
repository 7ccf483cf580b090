#pragma once
// One big picture of every asset, on mid-grey and on dark blue, for reviewing the art.
#include <string>

namespace assets {

bool writeContactSheet(const std::string& path);

}  // namespace assets
