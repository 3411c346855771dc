/*
 * Checks what GetFloat gives back for numbers in a settings file that lie beyond, within or
 * exactly at the range of a float, with each number loaded from a real file in a temporary folder.
 */
#include "support/TestWorld.h"

#include "engine/scene/GameObject.h"
#include "framework/setting/SettingComponent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using Framework::SettingComponent;

class SettingFileNumbersTest : public ::Test::WorldFixture {
protected:
    SettingComponent& LoadFile(std::string_view text) {
        ::Test::WriteFile(path, text);
        auto& store = Engine::GameObject::Create("Setting").AddComponent<SettingComponent>();
        store.SetFilePath(path);
        EXPECT_TRUE(store.Load());
        return store;
    }

    ::Test::TempDir dir;
    std::string path = dir.File("settings.json");
};

// A float volume of infinity reached the mixer from a hand-edited file.
TEST_F(SettingFileNumbersTest, ANumberAFloatCanNotHoldReadsAsTheDefault) {
    SettingComponent& store = LoadFile(
        R"({"Setting.MusicVolume": 1e39, "Setting.SoundVolume": -1e300,
            "Setting.UISoundVolume": 18446744073709551615, "Edge": 3.4028234663852886e38})");
    // The largest float is about 3.4028235e38, so 1e39 and -1e300 would become infinities and give
    // way to the default; the limit itself, under "Edge", still reads as a value.
    EXPECT_EQ(store.GetFloat("Setting.MusicVolume", 0.3f), 0.3f);
    EXPECT_EQ(store.GetFloat("Setting.SoundVolume", 1.f), 1.f);
    EXPECT_FLOAT_EQ(store.GetFloat("Setting.UISoundVolume", 1.f), 1.8446744e19f)
        << "a large integer still fits a float";
    EXPECT_EQ(store.GetFloat("Edge"), std::numeric_limits<float>::max());
}

}  // namespace
