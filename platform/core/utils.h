// Small text utilities of the framework.
#pragma once

#include <cstddef>
#include <string>

namespace hdi::utils
{
// A copy with the ASCII letters lowered; bytes of multi-byte UTF-8 characters are copied as they are.
std::string stringLower(const std::string& text);

// The number of non-overlapping occurrences of the needle in the text; 0 for an empty needle.
std::size_t stringSubstrCount(const std::string& text, const std::string& needle);
} // namespace hdi::utils
