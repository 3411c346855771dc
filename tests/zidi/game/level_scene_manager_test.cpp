/*
 * Drives the level scene manager through loads, preloads and unloads of small scene files in a
 * temporary folder, and compares a journal of its notifications with the expected order. The
 * manager keeps one slot for the scene in play and one for a preloaded scene, and a load waits
 * while an unload or a preload of the same scene is under way. Work is finished as frames run, so
 * the tests make their calls, run a few frames and then read the journal. Clearing the journal
 * drops the notices of the steps before.
 */
#include "support/TestWorld.h"

#include "engine/scene/GameObject.h"
#include "framework/event/EventComponent.h"
#include "framework/resource/ResourceComponent.h"
#include "framework/scene/SceneComponent.h"
#include "zidi/core/GameEntry.h"
#include "zidi/game/LevelSceneManager.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using ZIDI::LevelSceneManager;
using ZIDI::LevelSceneState;

// The cast on a pointer gives null when the data is empty or of another type, so a call without
// user data shows up as "none" and does not throw.
std::string Text(const Framework::UserData& u) {
    const auto* s = std::any_cast<std::string>(&u);
    return s ? *s : "none";
}

// Two small level scenes in a content folder, the loaders that read them, and
// a journal of the manager's notifications.
class LevelSceneManagerTest : public ::Test::WorldFixture {
protected:
    LevelSceneManagerTest() {
        ::Test::WriteFile(dir.Path() / "A.scene", R"({"name": "A", "objects": [{"name": "InA"}]})");
        ::Test::WriteFile(dir.Path() / "B.scene", R"({"name": "B", "objects": [{"name": "InB"}]})");
        auto& services = Engine::GameObject::Create("Services");
        services.AddComponent<Framework::EventComponent>();
        // With the temporary folder as content root, a name such as A.scene is at once the scene's
        // name and the path of its file.
        services.AddComponent<Framework::ResourceComponent>().SetContentRoot(dir.Path().string());
        scenes = &services.AddComponent<Framework::SceneComponent>();
        ZIDI::GameEntry::InitBuiltinComponents();
        manager = &LevelSceneManager::Instance();
        manager->OnLevelSceneLoad.Add([this](const std::string& n, const Framework::UserData& u) {
            journal.push_back("load:" + n + ":" + Text(u));
        });
        manager->OnLevelScenePreload.Add(
            [this](const std::string& n, const Framework::UserData& u) {
                journal.push_back("preload:" + n + ":" + Text(u));
            });
        manager->OnLevelSceneUnLoad.Add([this](const std::string& n, const Framework::UserData&) {
            journal.push_back("unload:" + n);
        });
        manager->OnLevelSceneLoadFailure.Add(
            [this](const std::string& n, const std::string&) { journal.push_back("failed:" + n); });
        manager->OnLevelSceneLoadUpdate.Add(
            [this](const std::string& n, const Framework::UserData& u, float) {
                // Progress notices carry the manager's own slot record as user data and not what
                // the caller passed; the entry gets ":slot" only when the data has that type.
                journal.push_back(
                    std::string("progress:") + n +
                    (std::any_cast<std::shared_ptr<ZIDI::LevelSceneInfo>>(&u) ? ":slot" : ""));
            });
    }

    ::Test::TempDir dir;
    Framework::SceneComponent* scenes = nullptr;
    LevelSceneManager* manager = nullptr;
    // Entries stand in order of arrival as kind, scene and user text, for example
    // "load:B.scene:u". Unloads and failures leave out the last part.
    std::vector<std::string> journal;
};

TEST_F(LevelSceneManagerTest, LoadDuringAnUnloadWaitsForIt) {
    manager->Load("A.scene");
    RunFrames(3);
    ASSERT_TRUE(scenes->SceneIsLoaded("A.scene"));
    journal.clear();
    // Both calls are made before any frame runs, so the unload is still pending when the load
    // arrives. The load is kept in the play slot and starts once A is gone.
    manager->Unload("A.scene");
    manager->Load("B.scene");
    EXPECT_EQ(manager->PlayScene().State, LevelSceneState::WaitingForUnload);
    RunFrames(4);
    EXPECT_EQ(journal, (std::vector<std::string>{"unload:A.scene", "progress:B.scene:slot",
                                                 "load:B.scene:none"}));
    EXPECT_FALSE(scenes->SceneIsLoaded("A.scene"));
    EXPECT_TRUE(scenes->SceneIsLoaded("B.scene"));
}

TEST_F(LevelSceneManagerTest, APreloadedSceneIsHandedOverWithoutASecondLoad) {
    // The preload and the later load pass different user data, which shows that each notice
    // carries the data of its own call.
    manager->Prelaod("B.scene", std::string("p"));
    RunFrames(3);
    EXPECT_EQ(journal, (std::vector<std::string>{"preload:B.scene:p"}))
        << "no progress for preloads";
    manager->Load("B.scene", std::string("u"));
    // No frame has run since the call, so a scene that is ready is handed over inside Load itself.
    EXPECT_EQ(journal.back(), "load:B.scene:u");
    RunFrames(3);
    // Still the same two entries after more frames: no progress and no second load. The handover
    // has also emptied the preload slot.
    EXPECT_EQ(journal.size(), 2u);
    EXPECT_EQ(manager->PreloadScene().State, LevelSceneState::None);
}

TEST_F(LevelSceneManagerTest, LoadOfARunningPreloadWaitsForIt) {
    manager->Prelaod("B.scene");
    // The preload has had no frame to finish, so the load waits for it. The scene is then read
    // once, which is why the journal holds no progress entry.
    manager->Load("B.scene");
    EXPECT_EQ(manager->PlayScene().State, LevelSceneState::WaitingForPreload);
    RunFrames(4);
    EXPECT_EQ(journal, (std::vector<std::string>{"preload:B.scene:none", "load:B.scene:none"}));
}

TEST_F(LevelSceneManagerTest, PreloadOfALoadedSceneDoesNothing) {
    manager->Load("A.scene");
    RunFrames(3);
    journal.clear();
    // The scene is already in play, so the request gives no notice and leaves the preload slot
    // empty.
    manager->Prelaod("A.scene");
    RunFrames(3);
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(manager->PreloadScene().State, LevelSceneState::None);
}

// A scene that cannot be loaded is reported, and the slot is free for a
// later try, which loads the scene once its file is sound.
TEST_F(LevelSceneManagerTest, AFailedLoadIsNotifiedAndALaterTryLoadsAfresh) {
    struct Case {
        const char* what = nullptr;
        // No value and an empty text are different cases: the first writes no file, the second
        // writes one of zero length.
        std::optional<std::string> text;  // none: no file at all
    };
    const Case cases[] = {
        {"missing", std::nullopt},
        {"empty", ""},
        {"cut short", R"({"name": "C", "objects": [{"name": "In)"},
        {"refused by the parser", R"([{"name": "C"}])"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The position in the array gives each case its own file, C-0.scene for the first and
        // C-1.scene for the second. The subtraction works only because the loop takes the cases by
        // reference.
        const std::string name = std::string("C-") + std::to_string(&c - cases) + ".scene";
        if (c.text)
            ::Test::WriteFile(dir.Path() / name, *c.text);
        journal.clear();
        manager->Load(name);
        RunFrames(3);
        // Only the last entry is compared, so a progress notice before the failure would not
        // matter here.
        EXPECT_EQ(journal.back(), "failed:" + name);
        EXPECT_EQ(manager->PlayScene().State, LevelSceneState::None);
        EXPECT_TRUE(
            log.Contains(Engine::LogLevel::Error, "Can not load level scene '" + name + "'"));

        ::Test::WriteFile(dir.Path() / name, R"({"name": "C", "objects": [{"name": "InC"}]})");
        journal.clear();
        // The same name is used again on purpose: nothing remembered from the failed try may stand
        // in the way of the repaired file.
        manager->Load(name);
        RunFrames(3);
        EXPECT_EQ(journal.back(), "load:" + name + ":none");
        EXPECT_EQ(manager->PlayScene().State, LevelSceneState::Loaded);
    }
}

TEST_F(LevelSceneManagerTest, AFailedPreloadIsForgottenAndALoadWaitingForItTriesOnItsOwn) {
    manager->Prelaod("Missing.scene");
    RunFrames(3);
    // The failed preload leaves neither a state nor a path behind, so a later load has nothing to
    // wait for.
    EXPECT_EQ(manager->PreloadScene().State, LevelSceneState::None);
    EXPECT_TRUE(manager->PreloadScene().path.empty());
    EXPECT_TRUE(journal.empty()) << "a preload's failure is nobody's load yet";

    // The later load of the same scene does not wait for the failed preload.
    ::Test::WriteFile(dir.Path() / "Missing.scene", R"({"name": "M", "objects": []})");
    manager->Load("Missing.scene");
    // The state is Loading and not WaitingForPreload, and the progress entry below confirms that
    // the load did its own work.
    EXPECT_EQ(manager->PlayScene().State, LevelSceneState::Loading);
    RunFrames(3);
    EXPECT_EQ(journal,
              (std::vector<std::string>{"progress:Missing.scene:slot", "load:Missing.scene:none"}));

    // A load that waited for a preload that then failed loads by itself, and
    // fails by itself.
    journal.clear();
    manager->Prelaod("Gone.scene");
    manager->Load("Gone.scene");
    ASSERT_EQ(manager->PlayScene().State, LevelSceneState::WaitingForPreload);
    // More frames than elsewhere, since two tries follow each other: the preload fails first, and
    // then the waiting load tries and fails too.
    RunFrames(6);
    // Two tries failed, but only the load is reported. A second entry would mean that the
    // preload's failure had been passed on as well.
    EXPECT_EQ(journal, (std::vector<std::string>{"failed:Gone.scene"})) << "one notice, no preload";
    EXPECT_EQ(manager->PlayScene().State, LevelSceneState::None);
}

}  // namespace
