#include "zidi/services/UserComponent.h"

#include "framework/core/Log.h"
#include "framework/event/EventComponent.h"
#include "framework/setting/SettingComponent.h"
#include "zidi/core/Constant.h"
#include "zidi/core/GameEntry.h"
#include "zidi/core/GameJsonHelper.h"
#include "zidi/services/UserDataChangedEvent.h"

#include <limits>
#include <optional>
#include <utility>

namespace ZIDI {
namespace {

constexpr int kThemeCount = 4;
constexpr int kLevelsPerTheme = 5;

UserComponent::LevelRowCountSource& RowCountSource() {
    static UserComponent::LevelRowCountSource source;
    return source;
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

}  // namespace

void UserComponent::OnStart() {
    EnsureLoaded();
}

UserData& UserComponent::Data() {
    EnsureLoaded();
    return *userData;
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
    const LevelRowCountSource& source = RowCountSource();
    return AddLogicLevelId(source ? source() : 0);
}

int UserComponent::AddLogicLevelId(int levelRowCount) {
    UserData& data = Data();
    data.UILevelId += 1;
    data.LogicLevelId =
        levelRowCount > 0 ? (data.LogicLevelId + 1) % levelRowCount : data.LogicLevelId + 1;
    data.GameCount += 1;
    if (data.GameCount >= kLevelsPerTheme) {
        data.SceneTheme += 1;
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
    // Progress is written to the device at once: a phone may end the process
    // at any time without a clean shutdown.
    setting->Save();
    if (msg)
        SendChangedEvent();
}

void UserComponent::Cached() {
    SendChangedEvent();
}

void UserComponent::Clean() {
    userData = std::make_shared<UserData>();
}

UserData UserComponent::GetUser() {
    Framework::SettingComponent* setting = GameEntry::Setting();
    if (setting == nullptr) {
        Framework::Log::Error(
            "Can not read user data: there is no settings store; a new record is used.");
        return {};
    }
    if (!setting->HasSetting(Constant::Setting::UserData))
        return {};
    const std::string text = setting->GetString(Constant::Setting::UserData);
    std::string error;
    std::optional<UserData> stored = GameJsonHelper::ToObject<UserData>(text, &error);
    if (!stored) {
        KeepBrokenRecordAside(text, error);
        return {};
    }
    RepairRanges(*stored);
    return *stored;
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
    if (!userData)
        userData = std::make_shared<UserData>(GetUser());
}

void UserComponent::KeepBrokenRecordAside(const std::string& text, const std::string& reason) {
    Framework::SettingComponent& setting = *GameEntry::Setting();
    // Never overwrite an earlier kept text: find its copy or the first free key.
    std::string key(kBrokenRecordKey);
    for (int n = 1; setting.HasSetting(key) && setting.GetString(key) != text; ++n) {
        key = std::string(kBrokenRecordKey) + "." + std::to_string(n);
    }
    setting.SetString(key, text);
    Framework::Log::Warning(
        "User data under '{0}' can not be read ({1}); a new record is used and the stored text is "
        "kept under "
        "'{2}'.",
        Constant::Setting::UserData, reason, key);
}

}  // namespace ZIDI
