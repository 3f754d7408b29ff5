// Texts as the host writes them into its readable dumps, and the character steps its fields edit by.
#pragma once

#include "platform/core/suites.h"

#include <cstddef>
#include <string>

namespace standin
{
// The text in double quotes, with line feeds and other control characters escaped.
std::string quoted(const std::string& text);
// "(x,y widthxheight)".
std::string frameText(const standin_api::UIFrame& frame);

// Byte offsets of the UTF-8 character before and after the caret.
std::size_t previousChar(const std::string& text, std::size_t caret);
std::size_t nextChar(const std::string& text, std::size_t caret);
} // namespace standin
