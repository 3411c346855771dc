/*
 * Keeps the folder, the remote values and two flags in one record of the run context, which the
 * free functions share. Initialize turns the configuration file into a map of texts that later
 * lookups read, so the folder has to be set before it. An event becomes one line of JSON and is
 * appended to the events file, or logged when there is no folder. Failures are logged rather than
 * returned, and callers carry on with fallback values.
 */
#include "zidi/services/sdk/AnalyticsSdk.h"

#include "engine/core/JsonBounds.h"
#include "engine/core/RunContext.h"
#include "framework/core/Log.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

namespace Zandor {

std::string_view ProgressionStatusName(ProgressionStatus status) {
    switch (status) {
        case ProgressionStatus::Start:
            return "Start";
        case ProgressionStatus::Complete:
            return "Complete";
        case ProgressionStatus::Fail:
            return "Fail";
    }
    // Reached only by a value cast from outside the three enumerators.
    return "Undefined";
}

namespace AnalyticsSdk {
namespace {

struct SdkState {
    std::string dataFolder;
    bool initialized = false;
    bool warnedNoFolder = false;
    // std::less<> allows a lookup by string_view without building a std::string first.
    std::map<std::string, std::string, std::less<>> remoteValues;
};

SdkState& State() {
    return Engine::RunContext::Get().GetOrCreate<SdkState>();
}

std::filesystem::path FileInDataFolder(std::string_view name) {
    return std::filesystem::path(State().dataFolder) / std::string(name);
}

// The clock is read once, so the seconds and the milliseconds belong to the same instant. 5042 ms
// after the epoch gives "1970-01-01T00:00:05.042Z".
std::string UtcTimestamp() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
        1000;
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[64] = {};
    // tm_year counts from 1900 and tm_mon from 0, hence the two additions.
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900,
                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec,
                  static_cast<int>(millis));
    return text;
}

// Values end up as text whatever their JSON type: 3 becomes "3" and true becomes "true". A null,
// array or object is skipped with a warning, and the other keys are still read.
std::map<std::string, std::string, std::less<>> ParseRemoteValues(const nlohmann::json& object,
                                                                  const std::string& path) {
    std::map<std::string, std::string, std::less<>> values;
    for (const auto& [key, value] : object.items()) {
        if (value.is_string())
            values[key] = value.get<std::string>();
        else if (value.is_number() || value.is_boolean())
            values[key] = value.dump();
        else
            Framework::Log::Warning(
                "Remote configuration '{0}': the value of '{1}' is not a text, number or boolean; "
                "it is ignored.",
                path, key);
    }
    return values;
}

void LoadRemoteConfig() {
    SdkState& state = State();
    // Cleared before anything can fail, so a failed second read leaves fallback values and not
    // those of the earlier file.
    state.remoteValues.clear();
    if (state.dataFolder.empty()) {
        Framework::Log::Info(
            "Analytics has no data folder; remote configuration uses fallback values.");
        return;
    }
    const std::filesystem::path path = FileInDataFolder(kRemoteConfigFileName);
    // With an error code exists() does not throw; a failed check counts as a missing file.
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        Framework::Log::Info("Remote configuration '{0}' not found; fallback values are used.",
                             path.string());
        return;
    }
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    const std::optional<nlohmann::json> parsed =
        Engine::JsonBounds::Parse<nlohmann::json>(text.str(), &error);
    if (!parsed) {
        Framework::Log::Warning(
            "Can not read remote configuration '{0}': it is not a JSON object ({1}); fallback "
            "values are used.",
            path.string(), error);
        return;
    }
    // Well-formed JSON can still be an array, whose items() would yield the indexes "0", "1" as
    // keys.
    if (!parsed->is_object()) {
        Framework::Log::Warning(
            "Can not read remote configuration '{0}': it is not a JSON object; fallback values are "
            "used.",
            path.string());
        return;
    }
    state.remoteValues = ParseRemoteValues(*parsed, path.string());
    Framework::Log::Info("Remote configuration '{0}' read with {1} values.", path.string(),
                         state.remoteValues.size());
}

nlohmann::ordered_json ProgressionLine(ProgressionStatus status, std::string_view progression01,
                                       std::string_view progression02,
                                       std::string_view progression03, int score) {
    // The ordered type keeps members as inserted, so a line reads time, status, progression,
    // score.
    nlohmann::ordered_json progression = nlohmann::ordered_json::array();
    progression.push_back(std::string(progression01));
    if (!progression02.empty())
        progression.push_back(std::string(progression02));
    // A third name without a second is dropped, as it would otherwise slide into the second place:
    // "Level7", "", "x" gives ["Level7"].
    if (!progression02.empty() && !progression03.empty())
        progression.push_back(std::string(progression03));
    nlohmann::ordered_json line = nlohmann::ordered_json::object();
    line["time"] = UtcTimestamp();
    line["status"] = std::string(ProgressionStatusName(status));
    line["progression"] = std::move(progression);
    line["score"] = score;
    return line;
}

}  // namespace

void SetDataFolder(std::string path) {
    State().dataFolder = std::move(path);
}

// Refers into the shared record, so the text behind it changes with SetDataFolder and Reset.
const std::string& DataFolder() {
    return State().dataFolder;
}

void Initialize() {
    LoadRemoteConfig();
    // Set even when the file was missing or broken: it tells that the read was tried, not that
    // there are values.
    State().initialized = true;
}

bool IsInitialized() {
    return State().initialized;
}

void AddProgressionEvent(ProgressionStatus status, std::string_view progression01,
                         std::string_view progression02, std::string_view progression03,
                         int score) {
    // Indent -1 keeps the event on one line, and line breaks inside names are escaped. Invalid
    // UTF-8 is replaced, where the default handler would throw.
    const std::string text =
        ProgressionLine(status, progression01, progression02, progression03, score)
            .dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    SdkState& state = State();
    if (state.dataFolder.empty()) {
        // Warned once per record; Reset arms the warning again.
        if (!state.warnedNoFolder) {
            Framework::Log::Warning(
                "Analytics has no data folder; progression events are only logged.");
            state.warnedNoFolder = true;
        }
        Framework::Log::Info("Analytics progression event {0}", text);
        return;
    }
    const std::filesystem::path path = FileInDataFolder(kEventsFileName);
    std::error_code ec;
    // The error is not looked at here, because a folder that could not be made shows up as a
    // failed write below.
    std::filesystem::create_directories(path.parent_path(), ec);
    // Append mode keeps the events already in the file.
    std::ofstream out(path, std::ios::binary | std::ios::app);
    out << text << '\n';
    // Flushed before the test, since a full disk may show only when the buffer is written out.
    out.flush();
    if (!out)
        Framework::Log::Error("Can not write analytics event to '{0}'.", path.string());
}

std::string GetRemoteConfigsValueAsString(std::string_view key, std::string_view defaultValue) {
    const SdkState& state = State();
    const auto it = state.remoteValues.find(key);
    return it == state.remoteValues.end() ? std::string(defaultValue) : it->second;
}

void Reset() {
    State() = SdkState{};
}

}  // namespace AnalyticsSdk
}  // namespace Zandor
