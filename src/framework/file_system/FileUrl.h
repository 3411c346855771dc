#pragma once
// file:// URLs: "file:///data/a%20b.bin" names the local file "/data/a b.bin".

#include <string>
#include <string_view>

namespace Framework {

bool IsFileUrl(std::string_view uri);
// False (with the reason in `error`) for other schemes, remote hosts, bad
// escapes and paths that are not absolute.
bool FileUrlToPath(std::string_view uri, std::string& path, std::string& error);

}  // namespace Framework
