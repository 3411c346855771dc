#include "framework/setting/SettingComponent.h"

#include "framework/core/Log.h"

#include <fcntl.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

namespace Framework {
namespace {

namespace fs = std::filesystem;
// Insertion order is kept so that a file the player (or another build) wrote
// comes back in the same order after a save.
using Json = nlohmann::ordered_json;

bool ReadWholeFile(const fs::path& path, std::string& out, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = std::strerror(errno);
        return false;
    }
    std::ostringstream buffer;
    buffer << in.rdbuf();
    if (in.bad()) {
        error = "read error";
        return false;
    }
    out = buffer.str();
    return true;
}

std::string UtcTimestamp() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32] = {};
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
    return text;
}

// A name beside `path` that no earlier kept copy holds.
fs::path FreeKeptAsideName(const fs::path& path) {
    const std::string base = path.string() + ".corrupt-" + UtcTimestamp();
    fs::path candidate = base;
    std::error_code ec;
    for (int n = 1; fs::exists(candidate, ec); ++n)
        candidate = base + "-" + std::to_string(n);
    return candidate;
}

// The name the next file is written under before it replaces the settings file.
fs::path TemporaryPathFor(const fs::path& path) {
    return path.string() + ".tmp";
}

// Writes `bytes` to a new file at `path`, flushed to the device, or answers
// false with the reason. The file must not exist: a name that is still taken
// (a folder, or a link planted there) is refused rather than written through.
bool WriteNewFileDurably(const fs::path& path, const std::string& bytes, std::string& error) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            error = std::strerror(errno);
            ::close(fd);
            return false;
        }
        written += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0) {
        error = std::strerror(errno);
        ::close(fd);
        return false;
    }
    if (::close(fd) != 0) {
        error = std::strerror(errno);
        return false;
    }
    return true;
}

// Removes the unfinished file a save left when the process died before its
// rename. Only a file or a link goes: unlink() leaves a folder alone.
bool RemoveUnfinishedFile(const fs::path& temporary) {
    return ::unlink(temporary.c_str()) == 0;
}

// Makes the rename itself durable, so that a power loss right after a save
// does not bring the previous file back.
bool SyncFolder(const fs::path& folder, std::string& error) {
    const int fd =
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0) {
        error = std::strerror(errno);
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    ::close(fd);
    return true;
}

// Floats go to the file with their shortest exact text (0.3, not 0.30000001192092896).
double FloatForFile(float value) {
    return std::stod(fmt::format("{}", value));
}

}  // namespace

struct SettingComponent::Impl {
    Json values = Json::object();

    const Json* Find(std::string_view key) const {
        const auto it = values.find(key);
        return it == values.end() ? nullptr : &*it;
    }
};

SettingComponent::SettingComponent() : impl_(std::make_unique<Impl>()) {}

SettingComponent::~SettingComponent() = default;

void SettingComponent::OnCreate() {
    FrameworkComponent::OnCreate();
}

void SettingComponent::OnDestroy() {
    if (dirty_ && !filePath_.empty())
        Save();
    FrameworkComponent::OnDestroy();
}

bool SettingComponent::Load() {
    keptAsidePath_.clear();
    unreadableProblem_.reset();
    impl_->values = Json::object();
    dirty_ = false;
    if (filePath_.empty()) {
        Log::Warning("Settings file path is not set; settings start empty.");
        return true;
    }
    const fs::path path = filePath_;
    const fs::path temporary = TemporaryPathFor(path);
    if (RemoveUnfinishedFile(temporary))
        Log::Info("Removed '{0}', left unfinished by a settings save that did not complete.",
                  temporary.string());
    std::error_code ec;
    if (!fs::exists(path, ec))
        return true;
    if (!fs::is_regular_file(path, ec)) {
        Log::Error(
            "Settings file '{0}' is not a file; settings start empty and can not be saved there.",
            filePath_);
        return false;
    }

    std::string text;
    std::string problem;
    if (ReadWholeFile(path, text, problem)) {
        try {
            Json parsed = Json::parse(text);
            if (parsed.is_object()) {
                impl_->values = std::move(parsed);
                Log::Info("Load settings from '{0}' OK ({1} values).", filePath_,
                          impl_->values.size());
                return true;
            }
            problem = "the file does not hold a JSON object";
        } catch (const Json::exception& e) {
            problem = e.what();
        }
    }
    KeepUnreadableFileAside(problem);
    return false;
}

bool SettingComponent::KeepUnreadableFileAside(std::string problem) {
    const fs::path path = filePath_;
    const fs::path keptAside = FreeKeptAsideName(path);
    std::error_code ec;
    fs::rename(path, keptAside, ec);
    if (ec) {
        Log::Error(
            "Settings file '{0}' is unreadable ({1}) and can not be kept aside as '{2}' ({3}).",
            filePath_, problem, keptAside.string(), ec.message());
        // Remembered so that no save writes over the only copy of those bytes.
        unreadableProblem_ = std::move(problem);
        return false;
    }
    unreadableProblem_.reset();
    keptAsidePath_ = keptAside.string();
    Log::Warning(
        "Settings file '{0}' is unreadable ({1}); kept it as '{2}' and started with empty "
        "settings.",
        filePath_, problem, keptAsidePath_);
    return true;
}

bool SettingComponent::Save() {
    if (filePath_.empty()) {
        ReportSaveFailure("Can not save settings: the settings file path is not set.");
        return false;
    }
    if (unreadableProblem_ && !KeepUnreadableFileAside(*unreadableProblem_)) {
        ReportSaveFailure(fmt::format(
            "Can not save settings to '{0}': the unreadable file there is not overwritten.",
            filePath_));
        return false;
    }
    const fs::path path = filePath_;
    std::error_code ec;
    if (path.has_parent_path())
        fs::create_directories(path.parent_path(), ec);

    const fs::path temporary = TemporaryPathFor(path);
    RemoveUnfinishedFile(temporary);
    std::string error;
    if (!WriteNewFileDurably(
            temporary, impl_->values.dump(2, ' ', false, Json::error_handler_t::replace) + "\n",
            error)) {
        ReportSaveFailure(fmt::format("Can not save settings to '{0}' with error message '{1}'.",
                                      filePath_, error));
        RemoveUnfinishedFile(temporary);
        return false;
    }
    fs::rename(temporary, path, ec);
    if (ec) {
        ReportSaveFailure(fmt::format("Can not save settings to '{0}' with error message '{1}'.",
                                      filePath_, ec.message()));
        RemoveUnfinishedFile(temporary);
        return false;
    }
    dirty_ = false;
    if (!lastSaveFailure_.empty()) {
        Log::Info("Settings saved to '{0}' again.", filePath_);
        lastSaveFailure_.clear();
    }
    if (!SyncFolder(path.parent_path(), error))
        Log::Warning(
            "Saved settings to '{0}', but its folder could not be flushed ({1}); a power loss may "
            "bring back the previous file.",
            filePath_, error);
    return true;
}

// A folder that refuses one save refuses the next ones the same way (the
// launch saves several settings in a row): the error is logged once, its
// repeats at debug level, until a save goes through.
void SettingComponent::ReportSaveFailure(std::string message) {
    if (message == lastSaveFailure_) {
        Log::Debug("{0} (again)", message);
        return;
    }
    Log::Error("{0}", message);
    lastSaveFailure_ = std::move(message);
}

bool SettingComponent::HasSetting(std::string_view key) const {
    return impl_->Find(key) != nullptr;
}

void SettingComponent::RemoveSetting(std::string_view key) {
    const auto it = impl_->values.find(key);
    if (it == impl_->values.end())
        return;
    impl_->values.erase(it);
    dirty_ = true;
}

void SettingComponent::RemoveAllSettings() {
    if (impl_->values.empty())
        return;
    impl_->values = Json::object();
    dirty_ = true;
}

std::size_t SettingComponent::Count() const {
    return impl_->values.size();
}

std::vector<std::string> SettingComponent::GetAllSettingNames() const {
    std::vector<std::string> names;
    names.reserve(impl_->values.size());
    for (const auto& item : impl_->values.items())
        names.push_back(item.key());
    return names;
}

bool SettingComponent::GetBool(std::string_view key, bool defaultValue) const {
    const Json* value = impl_->Find(key);
    return value && value->is_boolean() ? value->get<bool>() : defaultValue;
}

int SettingComponent::GetInt(std::string_view key, int defaultValue) const {
    const Json* value = impl_->Find(key);
    if (!value)
        return defaultValue;
    if (value->is_number_integer()) {
        const auto wide = value->get<std::int64_t>();
        const bool fits =
            wide >= std::numeric_limits<int>::min() && wide <= std::numeric_limits<int>::max();
        return fits ? static_cast<int>(wide) : defaultValue;
    }
    return defaultValue;
}

float SettingComponent::GetFloat(std::string_view key, float defaultValue) const {
    const Json* value = impl_->Find(key);
    if (!value || !value->is_number())
        return defaultValue;
    // A number a float can not hold (1e39 in the file) would turn into an
    // infinity: it is as unusable as a value of the wrong kind.
    const auto wide = value->get<double>();
    const bool fits = std::isfinite(wide) && std::fabs(wide) <= std::numeric_limits<float>::max();
    return fits ? static_cast<float>(wide) : defaultValue;
}

std::string SettingComponent::GetString(std::string_view key, std::string_view defaultValue) const {
    const Json* value = impl_->Find(key);
    return value && value->is_string() ? value->get<std::string>() : std::string(defaultValue);
}

void SettingComponent::SetBool(std::string_view key, bool value) {
    impl_->values[std::string(key)] = value;
    dirty_ = true;
}

void SettingComponent::SetInt(std::string_view key, int value) {
    impl_->values[std::string(key)] = value;
    dirty_ = true;
}

void SettingComponent::SetFloat(std::string_view key, float value) {
    // A file can hold no NaN or infinity; the stored value stays as it was.
    if (!std::isfinite(value)) {
        Log::Warning("Setting '{0}' can not hold the value {1}; it keeps its old value.", key,
                     value);
        return;
    }
    impl_->values[std::string(key)] = FloatForFile(value);
    dirty_ = true;
}

void SettingComponent::SetString(std::string_view key, std::string_view value) {
    impl_->values[std::string(key)] = std::string(value);
    dirty_ = true;
}

}  // namespace Framework
