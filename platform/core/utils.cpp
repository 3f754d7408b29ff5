/*
 * Lowers ASCII letters and counts non-overlapping occurrences of a substring.
 */
#include "platform/core/utils.h"

namespace hdi::utils
{
std::string stringLower(const std::string& text)
{
    std::string lowered = text;
    for (char& c : lowered)
    {
        // Only ASCII: a locale-aware tolower could rewrite bytes inside UTF-8 sequences.
        if (c >= 'A' && c <= 'Z')
        {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return lowered;
}

std::size_t stringSubstrCount(const std::string& text, const std::string& needle)
{
    // An empty needle is found at every position without advancing pos, so the loop would never
    // end.
    if (needle.empty())
    {
        return 0;
    }
    std::size_t count = 0;
    // Resuming after the whole match keeps counts non-overlapping: "aaaa" with needle "aa" gives
    // 2.
    for (std::size_t pos = text.find(needle); pos != std::string::npos;
         pos = text.find(needle, pos + needle.size()))
    {
        ++count;
    }
    return count;
}
} // namespace hdi::utils
