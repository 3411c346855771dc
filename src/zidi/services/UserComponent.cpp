#include "zidi/services/UserComponent.h"

#include "engine/core/JsonBounds.h"
#include "engine/core/RunContext.h"
#include "framework/core/Log.h"
#include "framework/event/EventComponent.h"
#include "framework/setting/SettingComponent.h"
#include "zidi/core/Constant.h"
#include "zidi/core/GameEntry.h"
#include "zidi/core/GameJsonHelper.h"
#include "zidi/services/UserDataChangedEvent.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace ZIDI {
namespace {

constexpr int kThemeCount = 4;
constexpr int kLevelsPerTheme = 5;

// Wired by the run's start-up.
struct RowCount {
    UserComponent::LevelRowCountSource source;
};

UserComponent::LevelRowCountSource& RowCountSource() {
    return Engine::RunContext::Get().GetOrCreate<RowCount>().source;
}

// A field outside its range would index past the level or theme tables.
void RepairField(int& value, int min, int max, int fresh, std::string_view name) {
    if (value >= min && value <= max)
        return;
    Framework::Log::Warning(
        "User data field '{0}' holds {1}, outside {2} to {3}; it is reset to {4}.", name, value,
        min, max, fresh);
    value = fresh;
}

void RepairRanges(UserData& data) {
    const UserData fresh;
    RepairField(data.LogicLevelId, 0, std::numeric_limits<int>::max(), fresh.LogicLevelId,
                "LogicLevelId");
    RepairField(data.UILevelId, 1, std::numeric_limits<int>::max(), fresh.UILevelId, "UILevelId");
    RepairField(data.SceneTheme, 0, kThemeCount - 1, fresh.SceneTheme, "SceneTheme");
    RepairField(data.GameCount, 0, kLevelsPerTheme - 1, fresh.GameCount, "GameCount");
}

int LevelRowCount() {
    const UserComponent::LevelRowCountSource& source = RowCountSource();
    return source ? source() : 0;
}

// A row past the level table's last one (a record of a build that shipped
// more levels) would strand the player at every start: it wraps the way the
// advance past the last row does. An unknown row count leaves it as it is.
void WrapLevelRowIntoTable(UserData& data, int rowCount) {
    if (rowCount <= 0 || data.LogicLevelId < rowCount)
        return;
    const int wrapped = data.LogicLevelId % rowCount;
    Framework::Log::Warning(
        "User data field '{0}' holds {1}, past the last row of the level table ({2} rows); it "
        "wraps to {3}.",
        "LogicLevelId", data.LogicLevelId, rowCount, wrapped);
    data.LogicLevelId = wrapped;
}

// One more, stopping at the top of the int range instead of turning negative.
int Incremented(int value) {
    return value == std::numeric_limits<int>::max() ? value : value + 1;
}

// The row after `logicLevelId`: the remainder first, so that the row after
// the top of the int range does not overflow; 0 rows just counts up.
int LogicLevelAfter(int logicLevelId, int levelRowCount) {
    return levelRowCount > 0 ? (logicLevelId % levelRowCount + 1) % levelRowCount
                             : Incremented(logicLevelId);
}

// The whole number a member plainly holds when it is written as text ("5")
// or as a number with a zero fraction (5.0).
std::optional<int> PlainInteger(const nlohmann::json& member) {
    if (member.is_string()) {
        const std::string& text = member.get_ref<const std::string&>();
        int value = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (ec == std::errc() && end == text.data() + text.size() && !text.empty())
            return value;
        return std::nullopt;
    }
    if (member.is_number_float()) {
        const double value = member.get<double>();
        if (std::trunc(value) == value && value >= std::numeric_limits<int>::min() &&
            value <= std::numeric_limits<int>::max())
            return static_cast<int>(value);
    }
    return std::nullopt;
}

// Every field of the record is a whole number: a member written in another
// form is turned into that number, with a warning.
class IntegerFieldNormalizer {
public:
    explicit IntegerFieldNormalizer(nlohmann::json& object) : object_(object) {}

    void operator()(std::string_view name, const int& /*field*/) {
        const auto member = object_.find(std::string(name));
        if (member == object_.end())
            return;
        const std::optional<int> value = PlainInteger(*member);
        if (!value)
            return;
        Framework::Log::Warning(
            "User data member '{0}' holds {1}, not a JSON integer; it is read as {2}.", name,
            member->dump(), *value);
        *member = *value;
    }

private:
    nlohmann::json& object_;
};

void NormalizeNumbers(nlohmann::json& object) {
    IntegerFieldNormalizer normalizer(object);
    const UserData fields;
    UserData::JsonFields(fields, normalizer);
}

// What a stored value reads as: the record, and what could not be read.
struct StoredRecord {
    std::optional<UserData> record;
    // Why nothing could be read, or which members keep their new-record values.
    std::vector<std::string> problems;
};

// The record inside the stored value: normally the JSON text of the record;
// also the record's JSON object itself, as a hand-edited file may hold it.
StoredRecord ReadStoredRecord(const std::string& storedJson) {
    // The stored value is the store's own: its text may be as long as the
    // settings file.
    const Engine::JsonBounds::Limits storeLimits{Engine::JsonBounds::kMaxNesting,
                                                 Framework::SettingComponent::kMaxFileBytes};
    std::string error;
    const std::optional<nlohmann::json> parsed =
        Engine::JsonBounds::Parse<nlohmann::json>(storedJson, &error, storeLimits);
    if (!parsed)
        return {std::nullopt, {error}};
    const nlohmann::json& stored = *parsed;
    nlohmann::json object;
    if (stored.is_string()) {
        // The record's text is outside JSON too: it is held to the same bounds.
        std::optional<nlohmann::json> record =
            Engine::JsonBounds::Parse<nlohmann::json>(stored.get_ref<const std::string&>(), &error);
        if (!record)
            return {std::nullopt, {"the text can not be read as JSON: " + error}};
        object = std::move(*record);
        if (!object.is_object())
            return {std::nullopt,
                    {std::string("the JSON value is ") + object.type_name() + ", not an object"}};
    } else if (stored.is_object()) {
        object = stored;
    } else {
        return {std::nullopt,
                {std::string("the stored value is ") + stored.type_name() +
                 ", neither a record nor its text"}};
    }
    NormalizeNumbers(object);
    Json::Reader reader(object.dump());
    UserData record;
    UserData::JsonFields(record, reader);
    return {record, reader.Problems()};
}

std::string JoinProblems(const std::vector<std::string>& problems) {
    std::string joined;
    for (const std::string& problem : problems)
        joined += (joined.empty() ? "" : "; ") + problem;
    return joined;
}

}  // namespace

void UserComponent::OnStart() {
    EnsureLoaded();
}

UserData& UserComponent::Data() {
    EnsureLoaded();
    // The level table may come in after the record was read.
    const int rowCount = LevelRowCount();
    if (startLevelRow_ >= 0 && rowCount > 0) {
        userData->LogicLevelId = startLevelRow_ % rowCount;
        startLevelRow_ = -1;
    }
    WrapLevelRowIntoTable(*userData, rowCount);
    return *userData;
}

void UserComponent::StartAtLevel(int uiLevelId) {
    startLevel_ = std::max(uiLevelId, 1);
    // Before its first use the record is still to be read (and a broken
    // stored one kept aside); the start level then applies over it.
    if (userData)
        ApplyStartLevel();
}

void UserComponent::ApplyStartLevel() {
    const int levelsWon = startLevel_ - 1;
    startLevel_ = 0;
    UserData& data = *userData;
    data = UserData{};
    data.UILevelId = levelsWon + 1;
    data.GameCount = levelsWon % kLevelsPerTheme;
    data.SceneTheme = levelsWon / kLevelsPerTheme % kThemeCount;
    data.LogicLevelId = levelsWon;
    // Quietly wrapped once the table is known: the row was asked for, not stored.
    startLevelRow_ = levelsWon;
}

int UserComponent::GetCurLogicLevelId() {
    return Data().LogicLevelId;
}

int UserComponent::GetUILevelId() {
    return Data().UILevelId;
}

int UserComponent::GetSceneTheme() {
    const UserData& data = Data();
    return data.LogicLevelId == 0 ? 3 : data.SceneTheme;
}

int UserComponent::AddLogicLevelId() {
    return AddLogicLevelId(LevelRowCount());
}

int UserComponent::NextLogicLevelId() {
    return LogicLevelAfter(Data().LogicLevelId, LevelRowCount());
}

int UserComponent::AddLogicLevelId(int levelRowCount) {
    UserData& data = Data();
    data.UILevelId = Incremented(data.UILevelId);
    data.LogicLevelId = LogicLevelAfter(data.LogicLevelId, levelRowCount);
    data.GameCount = Incremented(data.GameCount);
    if (data.GameCount >= kLevelsPerTheme) {
        data.SceneTheme = Incremented(data.SceneTheme);
        data.GameCount = 0;
    }
    if (data.SceneTheme > kThemeCount - 1)
        data.SceneTheme = 0;
    return data.LogicLevelId;
}

void UserComponent::Save(bool msg) {
    Framework::SettingComponent* setting = GameEntry::Setting();
    if (setting == nullptr) {
        Framework::Log::Error("Can not save user data: there is no settings store.");
        return;
    }
    setting->SetString(Constant::Setting::UserData, GameJsonHelper::ToJson(Data()));
    // Progress is written to the device at once, not with the frame's other
    // changes: a phone may end the process at any time without a clean
    // shutdown, and the won level's analytics report follows this call, so
    // no report may tell of a level the device has not stored.
    setting->Save();
    if (msg)
        SendChangedEvent();
}

void UserComponent::Cached() {
    SendChangedEvent();
}

void UserComponent::Clean() {
    userData = std::make_shared<UserData>();
    startLevelRow_ = -1;
}

UserData UserComponent::GetUser() {
    Framework::SettingComponent* setting = GameEntry::Setting();
    if (setting == nullptr) {
        Framework::Log::Error(
            "Can not read user data: there is no settings store; a new record is used.");
        return {};
    }
    const std::optional<std::string> stored = setting->GetJson(Constant::Setting::UserData);
    if (!stored)
        return {};
    StoredRecord read = ReadStoredRecord(*stored);
    if (!read.record) {
        const std::string key = KeepBrokenRecordAside(*stored);
        Framework::Log::Warning(
            "User data under '{0}' can not be read ({1}); a new record is used and the stored "
            "value is kept under '{2}'.",
            Constant::Setting::UserData, JoinProblems(read.problems), key);
        return {};
    }
    if (!read.problems.empty()) {
        const std::string key = KeepBrokenRecordAside(*stored);
        Framework::Log::Warning(
            "User data under '{0}' has members that can not be read ({1}); they keep their "
            "new-record values and the stored value is kept under '{2}'.",
            Constant::Setting::UserData, JoinProblems(read.problems), key);
    }
    RepairRanges(*read.record);
    WrapLevelRowIntoTable(*read.record, LevelRowCount());
    return *read.record;
}

void UserComponent::SendChangedEvent() {
    Framework::EventComponent* events = GameEntry::Event();
    if (events == nullptr) {
        Framework::Log::Warning("User data changed, but there is no event bus to tell.");
        return;
    }
    EnsureLoaded();
    events->Fire(this, std::make_shared<UserDataChangedEvent>(userData));
}

void UserComponent::SetLevelRowCountSource(LevelRowCountSource source) {
    RowCountSource() = std::move(source);
}

void UserComponent::EnsureLoaded() {
    if (userData)
        return;
    userData = std::make_shared<UserData>(GetUser());
    if (startLevel_ > 0)
        ApplyStartLevel();
}

std::string UserComponent::KeepBrokenRecordAside(const std::string& storedJson) {
    Framework::SettingComponent& setting = *GameEntry::Setting();
    // Never overwrite an earlier kept value: find its copy or the first free key.
    std::string key(kBrokenRecordKey);
    for (int n = 1; setting.HasSetting(key) && setting.GetJson(key) != storedJson; ++n) {
        key = std::string(kBrokenRecordKey) + "." + std::to_string(n);
    }
    if (setting.GetJson(key) != storedJson)
        setting.SetJson(key, storedJson);
    return key;
}

}  // namespace ZIDI
