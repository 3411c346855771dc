#pragma once
// Read-only file systems over folders: list, test and read files by names
// relative to the folder ("Configs/Default.txt"). A name that would reach
// outside the folder (absolute, "..", or through a link that leaves it) is
// refused, so outside input never reads other files.

#include "framework/core/FrameworkComponent.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Framework {

// The path of `relativeName` inside `root`, or empty when the name is unsafe
// (empty, absolute, or resolving outside the root).
std::string ResolveInside(const std::string& root, std::string_view relativeName);

class FileSystem {
public:
    explicit FileSystem(const std::string& rootFolder);

    // The folder, as an absolute path.
    const std::string& FullPath() const { return root_; }
    bool HasFile(std::string_view name) const;
    // Every file below the folder, relative names with "/", sorted.
    std::vector<std::string> GetAllFileNames() const;
    std::size_t FileCount() const { return GetAllFileNames().size(); }
    // False (with the reason in `error`) for a missing, unreadable or unsafe name.
    bool ReadFile(std::string_view name, std::string& bytes, std::string* error = nullptr) const;
    // Size in bytes, or -1 when there is no such file.
    long long GetFileLength(std::string_view name) const;

private:
    std::string root_;
};

class FileSystemComponent final : public FrameworkComponent {
public:
    FileSystemComponent();
    ~FileSystemComponent() override;

    void OnDestroy() override;

    // None (with a warning) when the folder does not exist or is open already.
    FileSystem* LoadFileSystem(std::string_view folder);
    bool HasFileSystem(std::string_view folder) const { return GetFileSystem(folder) != nullptr; }
    FileSystem* GetFileSystem(std::string_view folder) const;
    bool DestroyFileSystem(FileSystem* fileSystem);
    std::size_t Count() const { return fileSystems_.size(); }

private:
    std::vector<std::unique_ptr<FileSystem>> fileSystems_;
};

}  // namespace Framework
