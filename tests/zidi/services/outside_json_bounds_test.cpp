// The game's readers of outside JSON (the user record in the settings store,
// the remote configuration, build information) refuse a text nested deeper
// than the bound as they refuse a broken one: a new record, fallback values,
// no build information; nothing crashes.

#include "ServicesFixture.h"

#include "zidi/core/BuiltinDataComponent.h"
#include "zidi/core/Constant.h"
#include "zidi/core/GameJsonHelper.h"
#include "zidi/services/UserComponent.h"
#include "zidi/services/ZDGameAnalytics.h"
#include "zidi/services/sdk/AnalyticsSdk.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

namespace {

// A JSON object whose member "Deep" is nested `depth` arrays deep.
std::string DeepMember(int depth) {
    return R"({"LogicLevelId": 4, "Deep": )" + std::string(depth, '[') + std::string(depth, ']') +
           "}";
}

class OutsideJsonBoundsTest : public ServicesTest::ServicesFixture {};

TEST_F(OutsideJsonBoundsTest, AUserRecordNestedTooDeepIsKeptAsideForANewOne) {
    // As its text (the form the game writes) and as the record's object itself.
    settings.SetString(ZIDI::Constant::Setting::UserData, DeepMember(100000));
    auto& user = host.AddComponent<ZIDI::UserComponent>();
    InitGameEntry();
    RunFrames(1);
    EXPECT_EQ(user.Data(), ZIDI::UserData{});
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "deeper than 512 levels"));
    EXPECT_EQ(settings.GetString(ZIDI::UserComponent::kBrokenRecordKey), DeepMember(100000));

    ASSERT_FALSE(settings.SetJson(ZIDI::Constant::Setting::UserData, DeepMember(100000)));
    ASSERT_TRUE(settings.SetJson(ZIDI::Constant::Setting::UserData, DeepMember(400)));
    EXPECT_EQ(user.GetUser().LogicLevelId, 4) << "within the bound the record reads";
}

TEST_F(OutsideJsonBoundsTest, BuildInformationNestedTooDeepIsNone) {
    std::string error;
    EXPECT_FALSE(ZIDI::GameJsonHelper::ToObject<ZIDI::BuildInfo>(DeepMember(100000), &error));
    EXPECT_NE(error.find("deeper than 512 levels"), std::string::npos) << error;
    EXPECT_TRUE(ZIDI::GameJsonHelper::ToObject<ZIDI::BuildInfo>(DeepMember(100)));
}

TEST_F(OutsideJsonBoundsTest, ARemoteConfigurationNestedTooDeepGivesTheFallback) {
    namespace Sdk = Zandor::AnalyticsSdk;
    Sdk::Reset();
    Sdk::SetDataFolder(dir.Path().string());
    ::Test::WriteFile(
        dir.Path() / "remote-config.json",
        R"({"Skin": "3", "Deep": )" + std::string(100000, '[') + std::string(100000, ']') + "}");
    Sdk::Initialize();
    auto& analytics =
        Engine::GameObject::Create("Analytics").AddComponent<Zandor::ZDGameAnalytics>();
    EXPECT_EQ(analytics.GetABTestSkinType(), "2");
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "deeper than 512 levels"));
    Sdk::Reset();
}

}  // namespace
