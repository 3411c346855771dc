/*
 * LocalLogin moves the stored login into a cache and then overwrites the store, while IsSameDay
 * compares a moment with that cache alone. LocalLogin therefore has to run first; until then the
 * cache holds the epoch.
 */
#include "zidi/services/GameDateComponent.h"

#include "framework/core/Log.h"
#include "framework/setting/SettingComponent.h"
#include "zidi/core/GameEntry.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <limits>
#include <utility>

namespace ZIDI {
namespace {

// The year is needed beside the day, or 1 January of two different years would compare equal.
struct LocalDate {
    int year = 0;
    int yearDay = 0;
    friend bool operator==(LocalDate, LocalDate) = default;
};

// Uses the device's local time zone. Years count from 1900 and days from 0, so 1 February 2024
// gives {124, 31}.
LocalDate ToLocalDate(GameDateComponent::DateTime moment) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(moment);
    std::tm local{};
    localtime_r(&seconds, &local);
    return {local.tm_year, local.tm_yday};
}

}  // namespace

void GameDateComponent::SetClock(Clock clock) {
    clock_ = std::move(clock);
}

GameDateComponent::DateTime GameDateComponent::Now() const {
    // Calling an empty std::function throws, hence the test.
    return clock_ ? clock_() : std::chrono::system_clock::now();
}

void GameDateComponent::LocalLogin() {
    LocalLogin(Now());
}

void GameDateComponent::LocalLogin(DateTime now) {
    // Must come before the store is written; otherwise the cache would hold the present login and
    // IsSameDay would compare today with itself.
    cachedLastLoginTime = GetLastLginDate();
    SetLocalLoginDate(now);
}

GameDateComponent::DateTime GameDateComponent::GetLastLginDate() const {
    const Framework::SettingComponent* setting = GameEntry::Setting();
    return ConvertToDateTime(setting != nullptr ? setting->GetInt(SettingKey_LoginTime, 0) : 0);
}

void GameDateComponent::SetLocalLoginDate(DateTime dateTime) {
    Framework::SettingComponent* setting = GameEntry::Setting();
    if (setting == nullptr) {
        Framework::Log::Error("Can not store the login date: there is no settings store.");
        return;
    }
    const double seconds = std::chrono::duration<double>(dateTime.time_since_epoch()).count();
    // Rounds to the nearest second, so 10.6 s is stored as 11.
    const double rounded = std::round(seconds);
    constexpr double kMax = std::numeric_limits<int>::max();
    constexpr double kMin = std::numeric_limits<int>::min();
    if (rounded > kMax || rounded < kMin) {
        Framework::Log::Warning(
            "The login date is outside what '{0}' can hold; the nearest storable date is kept.",
            SettingKey_LoginTime);
    }
    // Clamping precedes the cast because converting a double outside the int range is undefined
    // behaviour.
    setting->SetInt(SettingKey_LoginTime, static_cast<int>(std::clamp(rounded, kMin, kMax)));
}

bool GameDateComponent::IsSameDay() const {
    return IsSameDay(Now());
}

bool GameDateComponent::IsSameDay(DateTime today) const {
    return ToLocalDate(today) == ToLocalDate(cachedLastLoginTime);
}

GameDateComponent::DateTime GameDateComponent::ConvertToDateTime(int timeStamp) {
    return DateTime{} + std::chrono::seconds(timeStamp);
}

}  // namespace ZIDI
