/*
 * Covers what the service components offer the rest of the game: adverts that answer only while
 * the service is open, native calls that reach the Java bridge once a frame has run, and
 * components that can be added by name. Each test builds its own game object in a new world. The
 * native test reads its calls back from the recording bridge a NativeComponent starts with, so it
 * needs no JVM.
 */
#include "support/TestWorld.h"

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Document.h"
#include "engine/scene/GameObject.h"
#include "zidi/services/ADComponent.h"
#include "zidi/services/NativeComponent.h"
#include "zidi/services/Register.h"
#include "zidi/ui/HUDComponent.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using DeviceServicesTest = Test::WorldFixture;

// A provider that counts its set-ups and never has a video ready.
class CountingHelper final : public ZIDI::DefaultADHelper {
public:
    std::string Alias() const override { return "Counting"; }
    void Init() override { ++inits; }
    bool IsVideoReady() override { return false; }
    int inits = 0;
};

TEST_F(DeviceServicesTest, AdvertsAnswerOnlyWhenTheServiceIsOpen) {
    auto& ad = Engine::GameObject::Create("AD").AddComponent<ZIDI::ADComponent>();
    EXPECT_FALSE(ad.Open);
    EXPECT_EQ(ad.Helper().Alias(), "Editor");
    EXPECT_FALSE(ad.IsVideoReady()) << "a closed service has nothing ready";
    ad.Open = true;
    EXPECT_TRUE(ad.IsVideoReady()) << "the offline provider always has a video";

    auto helper = std::make_unique<CountingHelper>();
    CountingHelper& counting = *helper;
    ad.SetHelper(std::move(helper));
    ad.Open = false;
    // Init on a closed service must leave the provider alone, so the count stays 0 until Open is
    // set.
    ad.Init();
    EXPECT_EQ(counting.inits, 0);

    const auto doc = Engine::Document::Parse(R"({"Open": true})");
    // Sets Open from a document instead of in code; the Init that follows must then reach the
    // provider exactly once.
    ad.ReadFields(doc->Root());
    ad.Init();
    EXPECT_EQ(counting.inits, 1);
    // The service is open now, so this false comes from the provider.
    EXPECT_FALSE(ad.IsVideoReady());
}

TEST_F(DeviceServicesTest, NativeCallsReachThePluginClassFromTheFirstFrameOn) {
    auto& native = Engine::GameObject::Create("Native").AddComponent<ZIDI::NativeComponent>();
    // The cast relies on the bridge the component starts with, as this test sets no other.
    const auto& bridge = static_cast<const ZIDI::RecordingJavaBridge&>(native.JavaBridge());
    native.VibrateNormal();
    EXPECT_TRUE(bridge.Calls().empty());
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "before the plugin class is ready"));

    RunFrames(1);
    native.VibrateForPhoto();
    native.Vibrate(native.ObstacleVibratePat, 2);
    native.ShowToast("", 0);
    // The call made before the frame was dropped, not queued, or there would be four.
    ASSERT_EQ(bridge.Calls().size(), 3u);
    const ZIDI::JavaStaticCall& photo = bridge.Calls()[0];
    EXPECT_EQ(photo.className, ZIDI::NativeComponent::kPluginClassName);
    EXPECT_TRUE(photo.className.ends_with("zdnativeplugins_v1_0.Utils"));
    EXPECT_EQ(photo.method, "Vibrator");
    ASSERT_EQ(photo.arguments.size(), 2u);
    // std::get throws if the argument holds another type, so the type is checked along with the
    // value.
    EXPECT_EQ(std::get<std::vector<std::int64_t>>(photo.arguments[0]),
              (std::vector<std::int64_t>{5, 1, 5, 1}));
    // VibrateForPhoto passes -1 as the second argument, while the 2 given to Vibrate below arrives
    // unchanged.
    EXPECT_EQ(std::get<int>(photo.arguments[1]), -1);
    EXPECT_EQ(std::get<std::vector<std::int64_t>>(bridge.Calls()[1].arguments[0]),
              (std::vector<std::int64_t>{30, 1}));
    EXPECT_EQ(std::get<int>(bridge.Calls()[1].arguments[1]), 2);
    EXPECT_EQ(bridge.Calls()[2].method, "ShowToast");
    EXPECT_EQ(std::get<std::string>(bridge.Calls()[2].arguments[0]), "");
    EXPECT_TRUE(
        log.Contains("Java call com.zidi.zdnativeplugins_v1_0.Utils.Vibrator([5, 1, 5, 1], -1)"));
}

TEST_F(DeviceServicesTest, ServiceTypesAreNamedForDocuments) {
    ZIDI::RegisterCoreServiceComponents();
    auto& object = Engine::GameObject::Create("Services");
    for (const char* name : {"UserComponent", "GameDateComponent", "ADComponent", "NativeComponent",
                             "HUDComponent", "ZDGameAnalytics", "IEnumeratorHelper"}) {
        const Engine::Component* added = Engine::ComponentTypeRegistry::AddByName(object, name);
        ASSERT_NE(added, nullptr) << name;
        // The name must work both ways: what AddByName accepts is what NameOf gives back.
        EXPECT_EQ(Engine::ComponentTypeRegistry::NameOf(*added), name);
    }
}

}  // namespace
