/*
 * Gives access to files below a root folder by relative name, and keeps the list of opened roots.
 * Lookups by name go through ResolveInside, which turns the name into a full path or an empty
 * string for a refusal. Roots are stored in canonical form, so that different spellings of one
 * folder compare equal.
 */
#include "framework/file_system/FileSystemComponent.h"

#include "framework/core/Log.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace Framework {
namespace {

namespace fs = std::filesystem;

// The canonical form of a folder, without a trailing separator.
fs::path CanonicalFolder(const fs::path& folder, std::error_code& ec) {
    fs::path canonical = fs::weakly_canonical(fs::absolute(folder, ec), ec);
    // A trailing separator leaves an empty last element in the path. It is dropped because
    // IsWithin would otherwise look for that element in the candidate and reject files directly
    // below the root.
    if (!canonical.has_filename() && canonical.has_parent_path() &&
        canonical != canonical.root_path())
        canonical = canonical.parent_path();
    return canonical;
}

std::string Absolute(std::string_view folder) {
    std::error_code ec;
    const fs::path canonical = CanonicalFolder(fs::path(folder), ec);
    return ec ? std::string(folder) : canonical.string();
}

// Compares whole path elements, not characters: with root /data, /data/a matches to the root's
// end, while /database/a differs at the second name and is refused.
bool IsWithin(const fs::path& root, const fs::path& candidate) {
    const auto [rootEnd, candidateAt] =
        std::mismatch(root.begin(), root.end(), candidate.begin(), candidate.end());
    (void)candidateAt;
    return rootEnd == root.end();
}

}  // namespace

std::string ResolveInside(const std::string& root, std::string_view relativeName) {
    if (relativeName.empty() || relativeName.find('\0') != std::string_view::npos)
        return {};
    const fs::path name(relativeName);
    // Joining a rooted name to the base would replace all or part of the base. On Windows a name
    // such as C:x has a root name without being absolute, hence the separate tests.
    if (name.is_absolute() || name.has_root_name() || name.has_root_directory())
        return {};
    std::error_code ec;
    const fs::path base = CanonicalFolder(fs::path(root), ec);
    if (ec)
        return {};
    // Resolving links as well keeps a link inside the root from leading out of it.
    const fs::path resolved = fs::weakly_canonical(base / name, ec);
    // A name such as "." resolves to the root itself, which is refused too.
    if (ec || resolved == base || !IsWithin(base, resolved))
        return {};
    return resolved.string();
}

FileSystem::FileSystem(const std::string& rootFolder) : root_(Absolute(rootFolder)) {}

bool FileSystem::HasFile(std::string_view name) const {
    const std::string path = ResolveInside(root_, name);
    std::error_code ec;
    return !path.empty() && fs::is_regular_file(path, ec);
}

std::vector<std::string> FileSystem::GetAllFileNames() const {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(root_, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_regular_file(ec))
            names.push_back(fs::relative(it->path(), root_, ec).generic_string());
    }
    // Directory iteration has no specified order; sorting makes the result repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

// On failure bytes is left as it was, and the reason is written only when error is given.
bool FileSystem::ReadFile(std::string_view name, std::string& bytes, std::string* error) const {
    const std::string path = ResolveInside(root_, name);
    const auto fail = [&](std::string reason) {
        if (error)
            *error = std::move(reason);
        return false;
    };
    if (path.empty())
        return fail("the file name is outside the file system");
    std::error_code ec;
    if (!fs::is_regular_file(path, ec))
        return fail("there is no such file");
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return fail(std::strerror(errno));
    std::ostringstream buffer;
    buffer << in.rdbuf();
    // An empty file inserts nothing, which sets the fail bit on buffer, not on in; it therefore
    // succeeds with empty bytes.
    if (in.bad())
        return fail("read error");
    bytes = buffer.str();
    return true;
}

// Answers -1 for a refused name, a missing file or a failed size query, so 0 means an empty file.
long long FileSystem::GetFileLength(std::string_view name) const {
    const std::string path = ResolveInside(root_, name);
    std::error_code ec;
    if (path.empty() || !fs::is_regular_file(path, ec))
        return -1;
    const auto size = fs::file_size(path, ec);
    return ec ? -1 : static_cast<long long>(size);
}

FileSystemComponent::FileSystemComponent() = default;

FileSystemComponent::~FileSystemComponent() = default;

void FileSystemComponent::OnDestroy() {
    fileSystems_.clear();
    FrameworkComponent::OnDestroy();
}

// The component owns the result. The pointer stays valid as more are loaded, until
// DestroyFileSystem or OnDestroy frees it.
FileSystem* FileSystemComponent::LoadFileSystem(std::string_view folder) {
    std::error_code ec;
    if (folder.empty() || !fs::is_directory(fs::path(folder), ec)) {
        Log::Warning("File system folder '{0}' is not exist.", folder);
        return nullptr;
    }
    if (HasFileSystem(folder)) {
        Log::Warning("File system '{0}' is already loaded.", folder);
        return nullptr;
    }
    fileSystems_.push_back(std::make_unique<FileSystem>(std::string(folder)));
    return fileSystems_.back().get();
}

FileSystem* FileSystemComponent::GetFileSystem(std::string_view folder) const {
    // Made canonical like the stored roots, so "data" and "./data/" find the same entry.
    const std::string path = Absolute(folder);
    for (const auto& fileSystem : fileSystems_) {
        if (fileSystem->FullPath() == path)
            return fileSystem.get();
    }
    return nullptr;
}

bool FileSystemComponent::DestroyFileSystem(FileSystem* fileSystem) {
    // Only addresses are compared, so null or a pointer not in the list just answers false.
    const auto it =
        std::find_if(fileSystems_.begin(), fileSystems_.end(),
                     [&](const auto& candidate) { return candidate.get() == fileSystem; });
    if (it == fileSystems_.end())
        return false;
    fileSystems_.erase(it);
    return true;
}

}  // namespace Framework
