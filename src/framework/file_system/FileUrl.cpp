#include "framework/file_system/FileUrl.h"

#include <cctype>

namespace Framework {
namespace {

constexpr std::string_view kScheme = "file://";

int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Only `text` is lowered, so `prefix` must already be lower case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        // The cast matters because std::tolower is undefined for negative char values.
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    }
    return true;
}

}  // namespace

bool IsFileUrl(std::string_view uri) {
    return StartsWithNoCase(uri, kScheme);
}

bool FileUrlToPath(std::string_view uri, std::string& path, std::string& error) {
    if (!IsFileUrl(uri)) {
        const std::size_t colon = uri.find(':');
        error = colon == std::string_view::npos
                    ? "the URL has no scheme"
                    : "the URL scheme '" + std::string(uri.substr(0, colon)) +
                          "' is not supported; only file:// URLs are";
        return false;
    }
    std::string_view rest = uri.substr(kScheme.size());
    const std::size_t slash = rest.find('/');
    const std::string_view host = rest.substr(0, slash);
    if (!host.empty() && host != "localhost") {
        error = "file URLs of other hosts are not supported";
        return false;
    }
    if (slash == std::string_view::npos) {
        error = "the file URL has no path";
        return false;
    }
    rest.remove_prefix(slash);
    std::string decoded;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] == '?' || rest[i] == '#')
            break;
        if (rest[i] != '%') {
            decoded.push_back(rest[i]);
            continue;
        }
        const int high = i + 2 < rest.size() ? HexValue(rest[i + 1]) : -1;
        const int low = i + 2 < rest.size() ? HexValue(rest[i + 2]) : -1;
        // "%20" gives 2 and 0, so 2 * 16 + 0 = 32, a space. A cut-off escape yields -1, and "%00"
        // is refused so no NUL enters the path.
        if (high < 0 || low < 0 || (high == 0 && low == 0)) {
            error = "the file URL has a bad escape";
            return false;
        }
        decoded.push_back(static_cast<char>(high * 16 + low));
        i += 2;
    }
    path = std::move(decoded);
    return true;
}

}  // namespace Framework
