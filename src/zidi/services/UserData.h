#pragma once
// The player's progress record, kept in the settings store as the JSON text
// of one object with these four members in this order.

namespace ZIDI {

struct UserData {
    // Row of the level table played next; cycles through the table.
    int LogicLevelId = 0;
    // Level number the player sees: completed levels + 1, never wraps.
    int UILevelId = 1;
    // Scene theme, 0 to 3.
    int SceneTheme = 0;
    // Levels completed since the theme last changed, 0 to 4.
    int GameCount = 0;

    template <class Self, class Visitor>
    static void JsonFields(Self& self, Visitor& v) {
        v("LogicLevelId", self.LogicLevelId);
        v("UILevelId", self.UILevelId);
        v("SceneTheme", self.SceneTheme);
        v("GameCount", self.GameCount);
    }

    friend bool operator==(const UserData&, const UserData&) = default;
};

}  // namespace ZIDI
