#pragma once
// The analytics SDK as the game sees it, served locally: progression events
// are appended, one JSON object a line, to "analytics.jsonl" in the data
// folder, and remote-configuration values are read from
// "remote-config.json" there (a JSON object of key to value). Without a data
// folder events are only logged.

#include <string>
#include <string_view>

namespace Zandor {

enum class ProgressionStatus { Start, Complete, Fail };

std::string_view ProgressionStatusName(ProgressionStatus status);

namespace AnalyticsSdk {

inline constexpr std::string_view kEventsFileName = "analytics.jsonl";
inline constexpr std::string_view kRemoteConfigFileName = "remote-config.json";

// Set by the application before the analytics component's first frame.
void SetDataFolder(std::string path);
const std::string& DataFolder();

// Reads the remote configuration; calling it again reads it afresh.
void Initialize();
bool IsInitialized();

// Empty progression names after the first are left out of the event.
void AddProgressionEvent(ProgressionStatus status, std::string_view progression01,
                         std::string_view progression02, std::string_view progression03, int score);

// The remote value of `key`, or `defaultValue` when there is none (no file,
// a broken file, no such key, or not initialised yet).
std::string GetRemoteConfigsValueAsString(std::string_view key, std::string_view defaultValue);

// Forgets the folder, the remote values and the initialisation.
void Reset();

}  // namespace AnalyticsSdk
}  // namespace Zandor
