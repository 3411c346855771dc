#pragma once
// URI data escaping (RFC 3986): every byte outside the unreserved set
// (letters, digits, '-', '.', '_', '~') becomes %XX of its UTF-8 byte.

#include <string>
#include <string_view>

namespace ZIDI::WebUtility {

std::string EscapeString(std::string_view s);
// The inverse. A '%' not followed by two hex digits is kept as it stands, and
// '+' stays '+' (it means a space only in form encoding).
std::string UnescapeString(std::string_view s);

}  // namespace ZIDI::WebUtility
