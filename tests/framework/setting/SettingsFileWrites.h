#pragma once
// Counts the writes of one file as the kernel sees them: every durable save
// ends in a rename over the file, and a write straight into it (which a save
// never makes) counts too. The count is of what happened on the device, not
// of calls, so it catches a write from any path.

#include <sys/inotify.h>
#include <unistd.h>

#include <array>
#include <cstddef>
#include <filesystem>
#include <string>

namespace Test {

class SettingsFileWrites {
public:
    explicit SettingsFileWrites(const std::filesystem::path& file)
        : name_(file.filename().string()), fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        const std::filesystem::path folder = file.parent_path();
        watching_ =
            fd_ >= 0 && ::inotify_add_watch(fd_, folder.c_str(), IN_MOVED_TO | IN_CLOSE_WRITE) >= 0;
    }
    ~SettingsFileWrites() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    SettingsFileWrites(const SettingsFileWrites&) = delete;
    SettingsFileWrites& operator=(const SettingsFileWrites&) = delete;

    bool Watching() const { return watching_; }

    // The writes since the watch began.
    std::size_t Count() {
        alignas(inotify_event) std::array<char, std::size_t{16} * 1024> buffer{};
        for (ssize_t n = 0; (n = ::read(fd_, buffer.data(), buffer.size())) > 0;) {
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer.data() + at);
                if (event->len > 0 && name_ == event->name)
                    ++count_;
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return count_;
    }

private:
    std::string name_;
    int fd_ = -1;
    bool watching_ = false;
    std::size_t count_ = 0;
};

}  // namespace Test
