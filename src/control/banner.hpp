// The 13-line start-up banner.
#pragma once

#include <string>
#include <vector>

namespace hake {

std::vector<std::string> banner_lines();

}  // namespace hake
