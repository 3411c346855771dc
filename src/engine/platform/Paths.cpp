#include "engine/platform/Paths.h"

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

bool StaysInside(std::string_view name) {
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string_view::npos)
        return false;
    for (const auto& part : std::filesystem::path(name)) {
        if (part == "..")
            return false;
    }
    return true;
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

std::string DataFile(std::string_view name) {
    return (std::filesystem::path(State().data) / name).string();
}

std::optional<std::string> ReadBuiltinAsset(std::string_view assetName) {
    if (!StaysInside(assetName))
        return std::nullopt;
    std::ifstream in(std::filesystem::path(State().content) / assetName, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return std::move(text).str();
}

}  // namespace Engine::Paths
