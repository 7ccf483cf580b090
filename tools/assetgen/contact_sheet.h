#pragma once
// One big picture of assets, on mid-grey and on dark blue, for reviewing the art.
#include <string>

namespace assets {

// `only` keeps the pictures whose names contain one of its comma-separated words; empty keeps all.
bool writeContactSheet(const std::string& path, const std::string& only = "");

}  // namespace assets
