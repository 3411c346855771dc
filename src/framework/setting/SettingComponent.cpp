#include "framework/setting/SettingComponent.h"

#include "engine/core/JsonBounds.h"
#include "engine/scene/World.h"
#include "framework/core/Log.h"

#include <fcntl.h>
#include <nlohmann/json.hpp>
#include <signal.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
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

// Names a save falls back to when something that is not ours to remove (a
// folder) holds the usual temporary name: "<file>.tmp-<process>-<n>". The
// process id keeps two processes apart, the counter two saves of one process.
std::string SpareTemporaryPrefix(const fs::path& path) {
    return path.filename().string() + ".tmp-";
}

fs::path SpareTemporaryPath(const fs::path& path) {
    static unsigned counter = 0;
    return TemporaryPathFor(path).string() + "-" + std::to_string(::getpid()) + "-" +
           std::to_string(++counter);
}

// The process that wrote a spare temporary file, when `name` is one for `path`.
std::optional<pid_t> WriterOfSpareTemporary(const fs::path& path, const std::string& name) {
    const std::string prefix = SpareTemporaryPrefix(path);
    if (!name.starts_with(prefix))
        return std::nullopt;
    const std::string_view rest = std::string_view(name).substr(prefix.size());
    pid_t pid = 0;
    const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), pid);
    if (ec != std::errc() || end == rest.data() || *end != '-' || pid <= 0)
        return std::nullopt;
    return pid;
}

bool ProcessIsGone(pid_t pid) {
    return ::kill(pid, 0) != 0 && errno == ESRCH;
}

// A new file at `path`, or -1 with errno set. The file must not exist: a name
// that is still taken (a folder, or a link planted there) is refused with
// EEXIST rather than written through.
int OpenNewFile(const fs::path& path) {
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
}

// Spare names tried before a save gives up; each is new unless another save
// of the same process number (an earlier, killed process) left it behind.
constexpr int kSpareTemporaryAttempts = 8;

// Opens the file a save writes before its rename: the usual temporary name,
// or a spare one when the usual name is held by something a save does not
// remove. `opened` names the file; -1 with errno set when none could be made.
int OpenTemporaryFile(const fs::path& path, fs::path& opened) {
    opened = TemporaryPathFor(path);
    int fd = OpenNewFile(opened);
    for (int attempt = 0; fd < 0 && errno == EEXIST && attempt < kSpareTemporaryAttempts;
         ++attempt) {
        opened = SpareTemporaryPath(path);
        fd = OpenNewFile(opened);
    }
    return fd;
}

// Writes `bytes` to the open file `fd` and flushes them to the device, or
// answers false with the reason. The file is closed either way.
bool WriteDurablyAndClose(int fd, const std::string& bytes, std::string& error) {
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

// Spare temporary files of processes that died inside a save would otherwise
// pile up beside the settings file, one for every such death.
void RemoveSpareTemporariesOfEndedRuns(const fs::path& path) {
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::optional<pid_t> writer =
            WriterOfSpareTemporary(path, it->path().filename().string());
        if (!writer || (*writer != ::getpid() && !ProcessIsGone(*writer)))
            continue;
        if (RemoveUnfinishedFile(it->path()))
            Log::Info("Removed '{0}', left unfinished by a settings save that did not complete.",
                      it->path().string());
    }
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

// The file's bounds: the nesting bound of outside JSON, and strings as long as
// the file may be (a string in it is no content to refuse on its own).
constexpr Engine::JsonBounds::Limits kFileLimits{Engine::JsonBounds::kMaxNesting,
                                                 SettingComponent::kMaxFileBytes};
// A value sits one level inside the file's object.
constexpr Engine::JsonBounds::Limits kValueLimits{Engine::JsonBounds::kMaxNesting - 1,
                                                  SettingComponent::kMaxFileBytes};

// The text a save writes: compact, so that its size follows the values' own.
// Invalid UTF-8 in a text value must not throw: it is replaced.
std::string FileText(const Json& values) {
    return values.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
}

// The head of a text for a log line, which a megabyte of value would flood.
std::string Shortened(std::string_view text) {
    constexpr std::size_t kShown = 200;
    return text.size() <= kShown
               ? std::string(text)
               : fmt::format("{0}... ({1} bytes)", text.substr(0, kShown), text.size());
}

// Why the file's bytes can not be the store's values, or none with `values`
// filled in.
std::optional<std::string> ReadValues(const std::string& text, Json& values) {
    std::string error;
    std::optional<Json> parsed = Engine::JsonBounds::Parse<Json>(text, &error, kFileLimits);
    if (!parsed)
        return error;
    if (!parsed->is_object())
        return "the file does not hold a JSON object";
    // Numbers may be written longer than they were read (1e9 is saved as
    // 1000000000.0): values that could never be saved again are refused now,
    // not at the first save.
    const std::size_t saved = FileText(*parsed).size();
    if (saved > SettingComponent::kMaxFileBytes)
        return fmt::format(
            "its values take {0} bytes when saved, more than the {1} a settings "
            "file may hold",
            saved, SettingComponent::kMaxFileBytes);
    values = std::move(*parsed);
    return std::nullopt;
}

// Floats go to the file with their shortest exact text (0.3, not 0.30000001192092896).
double FloatForFile(float value) {
    return std::stod(fmt::format("{}", value));
}

// Whether storing `b` over `a` would change what the store answers or what a
// save writes: kinds count (1 is not 1.0 for GetInt, true is not 1), floats
// count to the bit (-0.0 is saved apart from 0.0), objects count in order.
// Whole numbers are one kind, signed or not (the file's 3 is read unsigned).
bool SameValue(const Json& a, const Json& b) {
    if (a.is_number_integer() && b.is_number_integer())
        return a == b;
    if (a.type() != b.type())
        return false;
    switch (a.type()) {
        case Json::value_t::number_float:
            return std::bit_cast<std::uint64_t>(a.get<double>()) ==
                   std::bit_cast<std::uint64_t>(b.get<double>());
        case Json::value_t::array:
        case Json::value_t::object: {
            if (a.size() != b.size())
                return false;
            for (auto x = a.begin(), y = b.begin(); x != a.end(); ++x, ++y) {
                const bool sameKey = !a.is_object() || x.key() == y.key();
                if (!sameKey || !SameValue(*x, *y))
                    return false;
            }
            return true;
        }
        default:
            return a == b;
    }
}

}  // namespace

struct SettingComponent::Impl {
    Json values = Json::object();

    const Json* Find(std::string_view key) const {
        const auto it = values.find(key);
        return it == values.end() ? nullptr : &*it;
    }
    // Stores `value` under `key`; false when the key already held exactly
    // that value, which is no change.
    bool Store(std::string_view key, Json value) {
        if (const Json* held = Find(key); held && SameValue(*held, value))
            return false;
        values[std::string(key)] = std::move(value);
        return true;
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
    retryPending_ = false;
    if (filePath_.empty()) {
        Log::Warning("Settings file path is not set; settings start empty.");
        return true;
    }
    const fs::path path = filePath_;
    const fs::path temporary = TemporaryPathFor(path);
    if (RemoveUnfinishedFile(temporary))
        Log::Info("Removed '{0}', left unfinished by a settings save that did not complete.",
                  temporary.string());
    RemoveSpareTemporariesOfEndedRuns(path);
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
    const std::uintmax_t size = fs::file_size(path, ec);
    if (!ec && size > kMaxFileBytes) {
        problem = fmt::format("the file has {0} bytes, more than the {1} a settings file may hold",
                              size, kMaxFileBytes);
    } else if (ReadWholeFile(path, text, problem) && ReadText(text, &problem)) {
        Log::Info("Load settings from '{0}' OK ({1} values).", filePath_, impl_->values.size());
        return true;
    }
    KeepUnreadableFileAside(problem);
    return false;
}

bool SettingComponent::ReadText(const std::string& text, std::string* problem) {
    impl_->values = Json::object();
    std::optional<std::string> unreadable;
    if (text.size() > kMaxFileBytes) {
        unreadable =
            fmt::format("the file has {0} bytes, more than the {1} a settings file may hold",
                        text.size(), kMaxFileBytes);
    } else {
        unreadable = ReadValues(text, impl_->values);
    }
    if (unreadable && problem)
        *problem = *unreadable;
    return !unreadable;
}

std::string SettingComponent::SavedText() const {
    return FileText(impl_->values);
}

bool SettingComponent::KeepUnreadableFileAside(std::string problem) {
    const fs::path path = filePath_;
    const fs::path keptAside = FreeKeptAsideName(path);
    std::error_code ec;
    fs::rename(path, keptAside, ec);
    if (ec) {
        // Each retry of a save meets the same refusal: it was reported once.
        const Engine::LogLevel level =
            unreadableProblem_ == problem ? Engine::LogLevel::Debug : Engine::LogLevel::Error;
        Log::Write(level,
                   "Settings file '{0}' is unreadable ({1}) and can not be kept aside as '{2}' "
                   "({3}).",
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
    // The file already holds every value (or, after an unreadable file was
    // kept aside, their absence): a save would only wear the device.
    if (!dirty_)
        return true;
    if (unreadableProblem_ && !KeepUnreadableFileAside(*unreadableProblem_)) {
        ReportSaveFailure(fmt::format(
            "Can not save settings to '{0}': the unreadable file there is not overwritten.",
            filePath_));
        return false;
    }
    const std::string bytes = FileText(impl_->values);
    if (bytes.size() > kMaxFileBytes) {
        ReportSaveTooLarge(bytes.size());
        return false;
    }
    const fs::path path = filePath_;
    std::error_code ec;
    if (path.has_parent_path())
        fs::create_directories(path.parent_path(), ec);

    RemoveUnfinishedFile(TemporaryPathFor(path));
    fs::path temporary;
    const int fd = OpenTemporaryFile(path, temporary);
    if (fd < 0) {
        ReportSaveFailure(fmt::format("Can not save settings to '{0}' with error message '{1}'.",
                                      filePath_, std::strerror(errno)));
        return false;
    }
    if (temporary != TemporaryPathFor(path))
        ReportTemporaryNameInTheWay(TemporaryPathFor(path).string());
    std::string error;
    if (!WriteDurablyAndClose(fd, bytes, error)) {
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
    retryPending_ = false;
    tooLargeReported_ = false;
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
    retryPending_ = !filePath_.empty();
    if (message == lastSaveFailure_) {
        Log::Debug("{0} (again)", message);
        return;
    }
    Log::Error("{0}", message);
    lastSaveFailure_ = std::move(message);
}

// The values stay as they are (the next change tries again, so that removing
// the value that grew them lets a save through); the warning is given once.
void SettingComponent::ReportSaveTooLarge(std::size_t bytes) {
    retryPending_ = true;
    const std::string message = fmt::format(
        "Can not save settings to '{0}': they would take {1} bytes, more than the {2} a "
        "settings file may hold; the file keeps its last save.",
        filePath_, bytes, kMaxFileBytes);
    if (tooLargeReported_) {
        Log::Debug("{0} (again)", message);
        return;
    }
    tooLargeReported_ = true;
    Log::Warning("{0}", message);
}

void SettingComponent::ReportTemporaryNameInTheWay(const std::string& temporary) {
    if (temporaryInTheWayReported_)
        return;
    temporaryInTheWayReported_ = true;
    Log::Warning(
        "'{0}' is in the way of settings saves and is not a file a save may remove; saves write "
        "under another temporary name.",
        temporary);
}

void SettingComponent::RequestSave() {
    if (!dirty_ || saveRequested_)
        return;
    Engine::World* world = Engine::World::Find();
    if (world == nullptr) {
        Save();
        return;
    }
    saveRequested_ = true;
    // The store may be gone by the end of the frame; it saved what it held then.
    world->AtEndOfFrame([store = Engine::Ref<SettingComponent>(this)] {
        if (SettingComponent* alive = store.Get())
            alive->SaveRequested();
    });
}

void SettingComponent::SaveRequested() {
    saveRequested_ = false;
    Save();
}

void SettingComponent::MarkChanged() {
    dirty_ = true;
    // A save the disk refused is tried again with each change, so that what
    // was won meanwhile lands as soon as the disk takes it.
    if (retryPending_)
        Save();
}

bool SettingComponent::HasSetting(std::string_view key) const {
    return impl_->Find(key) != nullptr;
}

void SettingComponent::RemoveSetting(std::string_view key) {
    const auto it = impl_->values.find(key);
    if (it == impl_->values.end())
        return;
    impl_->values.erase(it);
    MarkChanged();
}

void SettingComponent::RemoveAllSettings() {
    if (impl_->values.empty())
        return;
    impl_->values = Json::object();
    MarkChanged();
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
    if (impl_->Store(key, value))
        MarkChanged();
}

void SettingComponent::SetInt(std::string_view key, int value) {
    if (impl_->Store(key, value))
        MarkChanged();
}

void SettingComponent::SetFloat(std::string_view key, float value) {
    // A file can hold no NaN or infinity; the stored value stays as it was.
    if (!std::isfinite(value)) {
        Log::Warning("Setting '{0}' can not hold the value {1}; it keeps its old value.", key,
                     value);
        return;
    }
    if (impl_->Store(key, FloatForFile(value)))
        MarkChanged();
}

void SettingComponent::SetString(std::string_view key, std::string_view value) {
    if (impl_->Store(key, std::string(value)))
        MarkChanged();
}

std::optional<std::string> SettingComponent::GetJson(std::string_view key) const {
    const Json* value = impl_->Find(key);
    if (!value)
        return std::nullopt;
    return value->dump(-1, ' ', false, Json::error_handler_t::replace);
}

bool SettingComponent::SetJson(std::string_view key, std::string_view json) {
    std::string error;
    std::optional<Json> parsed = Engine::JsonBounds::Parse<Json>(json, &error, kValueLimits);
    if (!parsed) {
        Log::Warning("Setting '{0}' can not hold '{1}' ({2}); it keeps its old value.", key,
                     Shortened(json), error);
        return false;
    }
    if (impl_->Store(key, std::move(*parsed)))
        MarkChanged();
    return true;
}

}  // namespace Framework
