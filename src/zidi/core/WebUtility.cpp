/*
 * Percent-encodes and decodes strings byte by byte, so multi-byte UTF-8 characters become several
 * escapes. Decoding an encoded string gives back the original bytes.
 */
#include "zidi/core/WebUtility.h"

namespace ZIDI::WebUtility {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

bool IsUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

}  // namespace

// A space becomes "%20", and "/" becomes "%2F", so pass single URL components, not whole URLs.
std::string EscapeString(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (const char ch : s) {
        // Where char is signed, bytes above 0x7F would otherwise give a negative index into
        // kHexDigits.
        const auto c = static_cast<unsigned char>(ch);
        if (IsUnreserved(c)) {
            out.push_back(ch);
            continue;
        }
        out.push_back('%');
        out.push_back(kHexDigits[c >> 4]);
        out.push_back(kHexDigits[c & 0x0F]);
    }
    return out;
}

// Malformed or cut-off escapes such as "%4" or "%zz" are copied unchanged, and "+" stays "+".
// Decoding is a single pass: "%2541" yields "%41", not "A".
std::string UnescapeString(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        const bool hasTwoMore = i + 2 < s.size();
        const int high = s[i] == '%' && hasTwoMore ? HexValue(s[i + 1]) : -1;
        const int low = high >= 0 ? HexValue(s[i + 2]) : -1;
        if (high >= 0 && low >= 0) {
            out.push_back(static_cast<char>(high * 16 + low));
            i += 2;
        } else {
            out.push_back(s[i]);
        }
    }
    return out;
}

}  // namespace ZIDI::WebUtility
