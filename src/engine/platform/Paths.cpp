#include "engine/platform/Paths.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace Engine::Paths {
namespace {

struct Folders {
    std::string content = ".";
    std::string data = ".";
};

Folders& State() {
    static Folders folders;
    return folders;
}

}  // namespace

void SetContentRoot(std::string folder) {
    State().content = std::move(folder);
}
const std::string& ContentRoot() {
    return State().content;
}
void SetDataFolder(std::string folder) {
    State().data = std::move(folder);
}
const std::string& DataFolder() {
    return State().data;
}

bool IsSafeAssetName(std::string_view name) {
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string_view::npos ||
        name.find('\0') != std::string_view::npos) {
        return false;
    }
    std::size_t start = 0;
    while (start <= name.size()) {
        const std::size_t end = std::min(name.find('/', start), name.size());
        const std::string_view part = name.substr(start, end - start);
        if (part == ".." || part == "." || part.empty())
            return false;
        start = end + 1;
    }
    return true;
}

std::string DataFile(std::string_view name) {
    return (std::filesystem::path(State().data) / name).string();
}

std::optional<std::string> ReadBuiltinAsset(std::string_view assetName) {
    if (!IsSafeAssetName(assetName))
        return std::nullopt;
    std::ifstream in(std::filesystem::path(State().content) / assetName, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return std::move(text).str();
}

}  // namespace Engine::Paths
