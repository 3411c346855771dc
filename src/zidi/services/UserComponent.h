#pragma once
// Holds the player's progress record and keeps it in the settings store under
// "Setting.UserData". A stored value that cannot be read, or only in part, is
// kept aside whole under another key (and the log says which) before a new
// record is used, so a broken file never costs the player's progress for good.
// Fields out of their ranges are repaired with a warning; the repair is
// stored with the next save.

#include "framework/core/FrameworkComponent.h"
#include "zidi/services/UserData.h"

#include <functional>
#include <memory>
#include <string>

namespace ZIDI {

class UserComponent final : public Framework::FrameworkComponent {
public:
    // Where a broken stored record is kept; later ones get ".1", ".2", ...
    static constexpr std::string_view kBrokenRecordKey = "Setting.UserData.Broken";

    void OnStart() override;

    // The record in use; read from the store on first use. A LogicLevelId past
    // the level table's last row wraps into it once the row count is known.
    UserData& Data();
    int GetCurLogicLevelId();
    int GetUILevelId();
    // The theme of the next level: the first row of the level table always
    // shows theme 3.
    int GetSceneTheme();
    // Advances to the next level in memory only; answers the new LogicLevelId.
    // The counts stop at the top of the int range.
    int AddLogicLevelId();
    // The same with the level table's row count given; 0 rows just counts up.
    int AddLogicLevelId(int levelRowCount);
    // The LogicLevelId AddLogicLevelId() would move to, without moving.
    int NextLogicLevelId();
    // Writes the record into the settings store; then fires
    // UserDataChangedEvent when `msg` is true.
    void Save(bool msg = true);
    // Fires UserDataChangedEvent without writing.
    void Cached();
    // Plays on from level `uiLevelId` (1..) in memory only, with the row and
    // theme a new record reaches by winning the levels before it; the stored
    // record is written over only when a level is won. The row wraps into the
    // level table once its row count is known.
    void StartAtLevel(int uiLevelId);
    // Replaces the record in use by a new one, without writing it.
    void Clean();
    // The stored record (its JSON text, or its JSON object), or a new one when
    // the store has none (or only a broken value, which is then kept aside).
    UserData GetUser();
    void SendChangedEvent();

    // Where AddLogicLevelId() learns the level table's row count; the game
    // points it at the data tables at start.
    using LevelRowCountSource = std::function<int()>;
    static void SetLevelRowCountSource(LevelRowCountSource source);

private:
    void EnsureLoaded();
    void ApplyStartLevel();
    // Keeps the stored value (as JSON) under a broken-record key and answers
    // the key.
    std::string KeepBrokenRecordAside(const std::string& storedJson);

    std::shared_ptr<UserData> userData;
    // The level of StartAtLevel while the record is still to be read; 0: none.
    int startLevel_ = 0;
    // Its row while it waits for the level table's row count; -1: none.
    int startLevelRow_ = -1;
};

}  // namespace ZIDI
