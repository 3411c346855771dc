/*
 * Keeps the content root and the data folder in the options of the current run and builds file
 * paths below them. The folders are read again on each use, so they must be set before the first
 * path is built, and a later change affects only paths built after it.
 */
#include "engine/platform/Paths.h"

#include "engine/core/FileBytes.h"
#include "engine/core/RunContext.h"

#include <algorithm>
#include <filesystem>

namespace Engine::Paths {
namespace {

// The folders are the run's: main() hands them to its run context.
RunOptions& Folders() {
    return RunContext::Get().Options();
}

}  // namespace

void SetContentRoot(std::string folder) {
    Folders().contentRoot = std::move(folder);
}
const std::string& ContentRoot() {
    return Folders().contentRoot;
}
void SetDataFolder(std::string folder) {
    Folders().dataFolder = std::move(folder);
}
const std::string& DataFolder() {
    return Folders().dataFolder;
}

bool IsSafeAssetName(std::string_view name) {
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string_view::npos ||
        name.find('\0') != std::string_view::npos) {
        return false;
    }
    std::size_t start = 0;
    // The `<=` admits the empty part behind a trailing slash: for "a/" the second round starts at
    // 2, the size, and refuses the name. After a last part that passes, start is size + 1 and the
    // loop ends.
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
    return (std::filesystem::path(Folders().dataFolder) / name).string();
}

std::optional<std::string> ReadBuiltinAsset(std::string_view assetName) {
    if (!IsSafeAssetName(assetName))
        return std::nullopt;
    return ReadFileBytes(std::filesystem::path(Folders().contentRoot) / assetName);
}

}  // namespace Engine::Paths
