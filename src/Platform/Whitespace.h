#pragma once

#include <string>
#include <string_view>

namespace varonel::platform {

// The platform's whitespace character set: the Unicode space separators (general category Zs) and
// the tab. Line breaks are not part of it.
namespace Whitespace {

bool contains(char32_t character);

// The UTF-8 text without leading and trailing characters of the set; inner ones stay. Bytes that
// are not valid UTF-8 count as text, so trimming stops at them.
std::string trimmed(std::string_view text);

}  // namespace Whitespace

}  // namespace varonel::platform
