#pragma once
// Remembers the moment of the previous local login in the settings store and
// tells whether the present login falls on the same local calendar day.
// Moments are stored as whole seconds since 1970-01-01 00:00 UTC in a 32-bit
// int, which holds them up to the year 2038.

#include "framework/core/FrameworkComponent.h"

#include <chrono>
#include <functional>
#include <string_view>

namespace ZIDI {

class GameDateComponent final : public Framework::FrameworkComponent {
public:
    using DateTime = std::chrono::system_clock::time_point;
    // Tells the present moment; the system clock unless a test fixes it.
    using Clock = std::function<DateTime()>;

    static constexpr std::string_view SettingKey_LoginTime = "GameDateComponent_LoginDateTIme";

    // A clock that is empty restores the system clock.
    void SetClock(Clock clock);
    DateTime Now() const;

    // Caches the stored previous login, then stores `now` as the latest one.
    void LocalLogin();
    void LocalLogin(DateTime now);
    // The stored login moment; the epoch when none is stored.
    DateTime GetLastLginDate() const;
    void SetLocalLoginDate(DateTime dateTime);
    // Whether `today` (the clock's now by default) is the local calendar day of the login
    // cached by the latest LocalLogin.
    bool IsSameDay() const;
    bool IsSameDay(DateTime today) const;
    static DateTime ConvertToDateTime(int timeStamp);

    DateTime CachedLastLoginTime() const { return cachedLastLoginTime; }

private:
    DateTime cachedLastLoginTime{};
    Clock clock_;
};

}  // namespace ZIDI
