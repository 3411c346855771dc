/*
 * Exercises the autoplay bot on two levels. The policy tests hand sightings, threats, loss counts
 * and seeds straight to plain functions and check the numbers that come back. The other tests boot
 * the whole game through BotRun, which attaches the bot and an input recorder, then wait for
 * Running() before they look at level reports, click counts, steering targets or the recorded
 * events. RunStats is shared by the whole process, so BotRun resets it both before booting and on
 * destruction; without that, one run's finished levels would be counted in the next.
 */
#include "support/GameWorld.h"

#include "engine/input/InputEvent.h"
#include "engine/input/InputRecorder.h"
#include "engine/input/InputSystem.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "zidi/core/Constant.h"
#include "zidi/core/GameJsonHelper.h"
#include "zidi/entities/PlayerRootEntity.h"
#include "zidi/game/AutoplayBot.h"
#include "zidi/game/CameraFollower.h"
#include "zidi/game/Game.h"
#include "zidi/game/GameBase.h"
#include "zidi/game/LevelReader.h"
#include "zidi/game/RunStats.h"
#include "zidi/npc/SceneNpcComp.h"
#include "zidi/services/UserData.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using ZIDI::AutoplaySighting;
using Kind = AutoplaySighting::Kind;
using ZIDI::Game;
using ZIDI::GameState;

// The target may lie from -4 to 4. The case of a prize at 5.5 to 6.5 expects exactly 4, so the
// policy has to clamp to this limit.
constexpr float kHalfTrack = 4.f;

// The z is a world position, not a distance: with the player at 100, a z of 110 is ten units ahead
// and 95 is five behind.
AutoplaySighting At(Kind kind, float z, float minX, float maxX) {
    return {kind, z, minX, maxX};
}

// ---------------------------------------------------------------- the policy

struct PolicyCase {
    const char* what;
    // The target held before the call. It matters as an input because an empty view must hand it
    // back unchanged.
    float currentTarget;
    std::vector<AutoplaySighting> sightings;
    float lowest;  // the chosen target lies in [lowest, highest]
    float highest;
    // ... and outside [avoidMin, avoidMax] when that span is not empty.
    float avoidMin = 0;
    // The defaults 0 and -1 make an empty span, so a case that leaves them out skips the avoidance
    // check.
    float avoidMax = -1;
};

TEST(AutoplayPolicyTest, SteersClearOfDangerTowardsPrizesAndIgnoresWhatIsOutOfSight) {
    // The player stands at z = 100; sightings are placed relative to it.
    const Engine::Vec3 player{0, 0, 100};
    // Bounds next to a danger sit 0.01 outside its span, so a target on the very edge fails. A
    // danger from 0 to 5.5 reaches past the right limit of 4, which leaves only -4 to -0.01. The
    // last two cases differ in the danger's z alone: at 100 it is beside the player and blocks the
    // way from x = 0 to the prize, at 110 there is still time to pass in front of it.
    const std::vector<PolicyCase> cases = {
        {"nothing in sight keeps the target", 1.5f, {}, 1.5f, 1.5f},
        {"a prize ahead draws the target", 0.f, {At(Kind::Prize, 110, -3.5f, -2.5f)}, -3.5f, -2.5f},
        {"a prize behind counts for nothing", 0.f, {At(Kind::Prize, 95, -3.5f, -2.5f)}, 0.f, 0.f},
        {"a prize past the look-ahead counts for nothing",
         0.f,
         {At(Kind::Prize, 130, -3.5f, -2.5f)},
         0.f,
         0.f},
        {"the nearer of two prizes wins",
         0.f,
         {At(Kind::Prize, 120, 2.5f, 3.5f), At(Kind::Prize, 104, -3.5f, -2.5f)},
         -3.5f,
         -2.5f},
        {"a danger on the target pushes it off",
         2.f,
         {At(Kind::Danger, 112, 0.f, 5.5f)},
         -kHalfTrack,
         -0.01f},
        {"a danger level with the player still counts",
         0.f,
         {At(Kind::Danger, 99.5f, -1.2f, 1.2f)},
         -kHalfTrack,
         kHalfTrack,
         -1.2f,
         1.2f},
        {"a prize inside a danger is not worth it",
         3.f,
         {At(Kind::Prize, 108, 2.5f, 3.5f), At(Kind::Danger, 108, 0.f, 5.5f)},
         -kHalfTrack,
         -0.01f},
        {"the only gap left is taken",
         0.f,
         {At(Kind::Danger, 106, -2.5f, 5.5f)},
         -kHalfTrack,
         -2.51f},
        {"a bump is avoided when the road is free",
         -3.f,
         {At(Kind::Bump, 110, -4.5f, -1.6f)},
         -1.59f,
         kHalfTrack},
        {"a prize off the road is followed to the edge only",
         0.f,
         {At(Kind::Prize, 110, 5.5f, 6.5f)},
         kHalfTrack,
         kHalfTrack},
        {"a danger level with the player is not crossed for a prize beyond it",
         0.f,
         {At(Kind::Danger, 100, -2.5f, -0.5f), At(Kind::Prize, 106, -3.5f, -2.8f)},
         -0.49f,
         kHalfTrack},
        {"a danger further ahead may be crossed on the way to a prize",
         0.f,
         {At(Kind::Danger, 110, -2.5f, -0.5f), At(Kind::Prize, 106, -3.5f, -2.8f)},
         -3.5f,
         -2.51f},
    };
    for (const PolicyCase& c : cases) {
        const float chosen =
            ZIDI::AutoplayPolicy::ChooseTargetX(player, c.currentTarget, c.sightings, kHalfTrack);
        EXPECT_GE(chosen, c.lowest) << c.what;
        EXPECT_LE(chosen, c.highest) << c.what;
        // Needed where both sides are acceptable, as one interval cannot express "left or right of
        // the danger". The comparison is strict, so the edges count as inside.
        if (c.avoidMin <= c.avoidMax) {
            EXPECT_TRUE(chosen < c.avoidMin || chosen > c.avoidMax) << c.what << ": " << chosen;
        }
    }
}

TEST(AutoplayPolicyTest, ADodgeWaitsForTheReactionTimeThenClearsTheThreatsLine) {
    using ZIDI::AutoplayThreat;
    namespace Policy = ZIDI::AutoplayPolicy;
    // The player stands on the leap's line at x = 2 and half a unit beside the aim's line at 1.5,
    // so both threats start out within reach.
    const Engine::Vec3 player{2, 0, 100};
    struct DodgeCase {
        const char* what;
        AutoplayThreat threat;
        // Kept apart from the threat's own value, so the expected span is stated by the case and
        // not read back from the input.
        float clearance;
    };
    const std::vector<DodgeCase> cases = {
        {"a leap",
         {AutoplayThreat::Kind::Leap, 10.0, 11.2, 2.f, Policy::kLeapClearance},
         Policy::kLeapClearance},
        {"an aim",
         {AutoplayThreat::Kind::Aim, 10.0, 10.5, 1.5f, Policy::kAimClearance, 0.2},
         Policy::kAimClearance},
    };
    for (const DodgeCase& c : cases) {
        // The reaction time is an inclusive bound: 0.01 s earlier there is no dodge, and at
        // exactly reactAt there is one.
        EXPECT_FALSE(Policy::Dodge(c.threat, player, c.threat.reactAt - 0.01)) << c.what;
        const auto dodge = Policy::Dodge(c.threat, player, c.threat.reactAt);
        // This has to be fatal, since the lines below dereference the optional.
        ASSERT_TRUE(dodge) << c.what;
        EXPECT_EQ(dodge->kind, Kind::Danger) << c.what;
        // A dodge is an ordinary danger sighting centred on the threat's line, which is why
        // ChooseTargetX can take it in the same list as things seen on the road.
        EXPECT_FLOAT_EQ(dodge->minX, c.threat.lineX - c.clearance) << c.what;
        EXPECT_FLOAT_EQ(dodge->maxX, c.threat.lineX + c.clearance) << c.what;
        // Steering leaves the line even for a prize right on it.
        const std::vector<AutoplaySighting> sightings = {
            *dodge, At(Kind::Prize, player.z + 6, c.threat.lineX - 0.5f, c.threat.lineX + 0.5f)};
        // The player's own x goes in as the old target, so the policy must move it away by itself;
        // keeping it would fail both cases.
        const float chosen =
            ZIDI::AutoplayPolicy::ChooseTargetX(player, player.x, sightings, kHalfTrack);
        // The absolute distance accepts an escape to either side.
        EXPECT_GE(std::abs(chosen - c.threat.lineX), c.clearance) << c.what << ": " << chosen;
    }
}

// Checks AimHabitsAfter at zero losses, step by step up to kLessonsToLearn, beyond that bound and
// below zero. More losses must mean a wider clearance, a shorter longest wait and more patience
// before a shot.
TEST(AutoplayPolicyTest, EachLossInARowTeachesASurerAnswerToAnAimUpToABound) {
    namespace Policy = ZIDI::AutoplayPolicy;
    const Policy::AimHabits fresh = Policy::AimHabitsAfter(0);
    EXPECT_FLOAT_EQ(fresh.clearance, Policy::kAimClearanceUnlearnt);
    EXPECT_DOUBLE_EQ(fresh.waitMin, Policy::kAimWaitMin);
    EXPECT_DOUBLE_EQ(fresh.waitMax, Policy::kAimWaitMax);
    EXPECT_DOUBLE_EQ(fresh.patienceMin, Policy::kShotPatienceMin);
    Policy::AimHabits before = fresh;
    for (int losses = 1; losses <= Policy::kLessonsToLearn; ++losses) {
        const Policy::AimHabits after = Policy::AimHabitsAfter(losses);
        // These comparisons are strict and made against the previous step, so each loss up to the
        // bound has to change all three values; a plateau on the way would fail.
        EXPECT_GT(after.clearance, before.clearance) << losses;
        EXPECT_LT(after.waitMax, before.waitMax) << losses;
        EXPECT_GT(after.patienceMin, before.patienceMin) << losses;
        // Every range stays a range: nothing is learnt past knowing it.
        EXPECT_LE(after.waitMin, after.waitMax) << losses;
        EXPECT_LE(after.patienceMin, after.patienceMax) << losses;
        before = after;
    }
    // One past the bound and far past it must give the same learnt values, so a long losing streak
    // cannot push the habits out of range.
    for (const int losses : {Policy::kLessonsToLearn + 1, 50}) {
        const Policy::AimHabits learnt = Policy::AimHabitsAfter(losses);
        EXPECT_FLOAT_EQ(learnt.clearance, Policy::kAimClearance) << losses;
        EXPECT_DOUBLE_EQ(learnt.waitMax, Policy::kAimWaitLearnt) << losses;
        EXPECT_DOUBLE_EQ(learnt.patienceMin, Policy::kShotPatienceLearnt) << losses;
    }
    // A negative count is treated like no losses at all instead of extrapolating the other way.
    const Policy::AimHabits negative = Policy::AimHabitsAfter(-1);
    EXPECT_DOUBLE_EQ(negative.waitMax, fresh.waitMax);
}

// Seeds next to each other are players of their own from their first threat
// on: their first reactions spread over the whole range of reaction times.
TEST(AutoplayPolicyTest, NeighbouringSeedsReactDifferentlyFromTheirFirstThreat) {
    std::vector<double> firstDraws;
    for (unsigned seed = 1; seed <= 20; ++seed) {
        // A plain minstd_rand would not pass: its first draw is the seed times 48271, so seeds 1
        // to 20 would all land below 0.0005 of the range. ReactionDraws therefore has to spread
        // the seeds before the first draw.
        std::minstd_rand draws = ZIDI::AutoplayPolicy::ReactionDraws(seed);
        // The generator's smallest value is 1, not 0; subtracting it and dividing by the width of
        // the range maps the draws onto 0 to 1.
        const auto draw = static_cast<double>(draws() - std::minstd_rand::min());
        firstDraws.push_back(draw / (std::minstd_rand::max() - std::minstd_rand::min()));
    }
    const auto [lowest, highest] = std::minmax_element(firstDraws.begin(), firstDraws.end());
    EXPECT_LT(*lowest, 0.25);
    EXPECT_GT(*highest, 0.75);
    // Spreading must stay repeatable: the same seed gives the same first draw, which the
    // determinism of a whole run builds on.
    EXPECT_EQ(ZIDI::AutoplayPolicy::ReactionDraws(3)(), ZIDI::AutoplayPolicy::ReactionDraws(3)());
}

// The bound is strict, so merely touching fails: radius 1.25 with width 1 needs more than 1.75,
// and with width 2 more than 2.25.
TEST(AutoplayPolicyTest, AGearWheelIsPassedClearOfItsRimAndThePlayersSide) {
    // A wheel and the player touch when their centres are the wheel's radius
    // and the player's half width apart.
    for (const auto& [radius, width] : {std::pair{1.25f, 1.f}, {2.f, 1.f}, {1.25f, 2.f}})
        EXPECT_GT(ZIDI::AutoplayPolicy::WheelClearance(radius, width), radius + width / 2)
            << radius << " " << width;
}

// ---------------------------------------------------------------- the game

std::vector<Engine::InputEvent> ReadScript(const std::string& text) {
    // Lines that do not parse to an event are skipped without a failure, so callers check the
    // number of events themselves where it matters.
    std::vector<Engine::InputEvent> events;
    std::istringstream lines(text);
    std::string line;
    std::string error;
    while (std::getline(lines, line)) {
        if (auto event = Engine::ParseInputEventLine(line, error))
            events.push_back(*event);
    }
    return events;
}

// The real game on a fresh record with the bot playing and its input recorded.
class BotRun : public Test::GameWorldFixture {
public:
    // `storedRecord`: the progress record the run starts from; none: a fresh one.
    explicit BotRun(std::optional<ZIDI::UserData> storedRecord = std::nullopt) {
        // The order here matters. The record must be in the settings file and the recorder in the
        // input system before Boot, or the game would start from another level and the first
        // events could be missing from the recording.
        if (storedRecord)
            StoreRecord(*storedRecord);
        ZIDI::RunStats::Get().Reset();
        recorder_ = std::make_shared<Engine::InputRecorder>();
        EXPECT_TRUE(recorder_->Open(DataDir().File("input.jsonl")));
        Engine::InputSystem::GetOrCreate().SetRecorder(recorder_);
        Boot();
        // The world owns the system; the pointer is valid only as long as the fixture's world.
        bot_ = &world().GetOrCreateSystem<ZIDI::AutoplayBot>();
    }
    ~BotRun() override { ZIDI::RunStats::Get().Reset(); }

    // The empty body makes the class concrete, so a test can create a BotRun as a local variable
    // and run several games in a row, besides using it as a fixture.
    void TestBody() override {}

    // The recording so far.
    std::string Recorded() {
        // Closing first makes sure that everything written has reached the file. The tests call
        // this last, once the run they want to record is over.
        recorder_->Close();
        std::string text = ::Test::ReadFile(DataDir().File("input.jsonl"));
        return text;
    }
    std::vector<Engine::InputEvent> RecordedEvents() { return ReadScript(Recorded()); }
    ZIDI::AutoplayBot& Bot() { return *bot_; }
    double Now() { return world().GetTime().time; }
    ZIDI::PlayerRootEntity* Player() {
        const ZIDI::GameBase* mode = Game::Instance().CurrentGame();
        // Null while no game mode exists, for instance between levels, so callers that poll have
        // to check it.
        return mode ? mode->PlayerRoot() : nullptr;
    }
    // Requiring the player as well lets tests use Player() without a check right after waiting for
    // this.
    bool Running() { return Game::Instance().State == GameState::Started && Player() != nullptr; }
    std::size_t FinishedLevels() { return ZIDI::RunStats::Get().Finished().size(); }

    using ::Test::GameWorldFixture::RunFrames;
    using ::Test::GameWorldFixture::RunSeconds;
    using ::Test::GameWorldFixture::RunUntil;

private:
    void StoreRecord(const ZIDI::UserData& record) {
        const nlohmann::json settings = {
            {ZIDI::Constant::Setting::UserData, ZIDI::GameJsonHelper::ToJson(record)}};
        ::Test::WriteFile(SettingsPath(), settings.dump());
    }

    std::shared_ptr<Engine::InputRecorder> recorder_;
    ZIDI::AutoplayBot* bot_ = nullptr;
};

using AutoplayBotTest = BotRun;

// Gives -1 when no such event exists. Game time is not negative, so a check like "not before the
// start" also fails when the event is missing altogether.
double FirstTime(const std::vector<Engine::InputEvent>& events, Engine::InputEventType type,
                 double from = 0) {
    for (const Engine::InputEvent& e : events)
        if (e.type == type && e.time >= from)
            return e.time;
    return -1;
}

TEST_F(AutoplayBotTest, PlaysTheFirstLevelThroughAndTapsTheSecondOneIntoMotion) {
    // The opening starts the first level; the bot keeps its finger off until then.
    ASSERT_TRUE(RunUntil([&] { return Running(); }, 30.f));
    const double started = Now();
    float widest = 0;
    ASSERT_TRUE(RunUntil(
        [&] {
            // The sideways reach is gathered inside the wait condition, as the position is gone
            // once the level is over.
            if (ZIDI::PlayerRootEntity* player = Player())
                widest = std::max(widest, std::abs(player->GetTransform().Position().x));
            return FinishedLevels() == 1;
        },
        90.f));
    // The wait above ended with exactly one finished level, so front() is valid.
    const ZIDI::LevelReport first = ZIDI::RunStats::Get().Finished().front();
    EXPECT_EQ(first.result, "Success") << first.cause;
    EXPECT_EQ(first.cause, "EndLine");
    // It steered for the bystanders on both sides of the road.
    EXPECT_GT(widest, 1.f);

    // The success form's next button leads to the second level, which starts
    // on the bot's tap.
    ASSERT_TRUE(RunUntil([&] { return Running(); }, 30.f));
    EXPECT_EQ(Bot().NextClicks(), 1);
    EXPECT_EQ(ZIDI::RunStats::Get().Current().uiLevelId, 2);

    const std::vector<Engine::InputEvent> events = RecordedEvents();
    ASSERT_FALSE(events.empty());
    // A press before this moment would mean the bot had touched the screen during the opening.
    EXPECT_GE(FirstTime(events, Engine::InputEventType::Down), started);
    EXPECT_GT(FirstTime(events, Engine::InputEventType::Move), started);
    for (const Engine::InputEvent& e : events)
        EXPECT_EQ(e.finger, -1);
}

TEST_F(AutoplayBotTest, PressesNextOnTheFailFormOnceTheButtonShows) {
    ASSERT_TRUE(RunUntil([&] { return Running(); }, 30.f));
    RunFrames(30);
    // Ends the level by hand, so the test does not depend on the bot actually losing.
    Game::Instance().FinishGame(ZIDI::GameFinish::Fail, "DebugKey");
    const double failed = Now();
    ASSERT_TRUE(RunUntil([&] { return Bot().NextClicks() == 1; }, 5.f));
    // The button shows 1.3 s after the form opens; no click goes before.
    EXPECT_GE(Now() - failed, 1.3);
    // The same level loads again and starts (the opening plays once more).
    ASSERT_TRUE(RunUntil([&] { return Running(); }, 30.f));
    EXPECT_EQ(ZIDI::RunStats::Get().Current().uiLevelId, 1);
    // Still one click after the reload: the bot must not press again while the level comes back.
    EXPECT_EQ(Bot().NextClicks(), 1);
    // The bot took the loss to heart; passing the level wipes the slate.
    EXPECT_EQ(Bot().LossesInARow(), 1);
    RunFrames(30);
    Game::Instance().FinishGame(ZIDI::GameFinish::Success, "DebugKey");
    // Clicks add up over the whole run, hence two here, while the losses in a row go back to zero.
    ASSERT_TRUE(RunUntil([&] { return Bot().NextClicks() == 2; }, 5.f));
    EXPECT_EQ(Bot().LossesInARow(), 0);
}

// The first bystander of the loaded level, put to following a few units
// behind the player.
ZIDI::SceneNpcComp* FollowerBehind(ZIDI::PlayerRootEntity& player, float behind) {
    // Returns null when the level reader, its camera rig, the scene or a fitting bystander is
    // missing. The scene is reached through the rig, which lives in the level's scene.
    const ZIDI::LevelReader* reader = ZIDI::LevelReader::Find();
    const ZIDI::CameraFollower* rig = reader ? reader->CameraFollower() : nullptr;
    const Engine::Scene* scene = rig ? rig->GetGameObject().GetScene() : nullptr;
    if (!scene)
        return nullptr;
    for (Engine::GameObject* root : scene->RootObjects()) {
        if (root->Name() != "NPC")
            continue;
        for (Engine::Transform* child : root->GetTransform().Children()) {
            auto* npc = child->GetGameObject().GetComponent<ZIDI::SceneNpcComp>();
            // Police and bystanders without a state machine are passed over, as the next steps
            // need one that can be told to follow.
            if (!npc || npc->IsPolice() || !npc->Fsm())
                continue;
            // Running goes towards larger z, so subtracting puts it behind: a player at z = 40 and
            // a distance of 12 give z = 28, on the player's own x. The move comes before the state
            // change, so following begins from there.
            child->SetPosition(player.GetTransform().Position() - Engine::Vec3{0, 0, behind});
            npc->Fsm()->ChangeState(ZIDI::SceneNpcFState::Follow);
            return npc;
        }
    }
    return nullptr;
}

TEST(AutoplayThreatTest, AFollowersExclamationMakesTheBotSwerveAboutASecondLater) {
    // Two runs alike but for the exclamation; the steering targets of the
    // two, frame by frame from that moment.
    const auto steer = [](bool exclaim) {
        // The run lives inside the lambda, so the first game is torn down before the second one
        // boots.
        BotRun run;
        EXPECT_TRUE(run.RunUntil([&] { return run.Running(); }, 30.f));
        run.RunSeconds(1.f);
        ZIDI::SceneNpcComp* npc = FollowerBehind(*run.Player(), 12.f);
        // A fatal assertion cannot be used in a lambda that returns a value, so the pointer is
        // checked again before use.
        EXPECT_NE(npc, nullptr);
        run.RunFrames(1);
        if (npc && exclaim)
            npc->PlaySwoopFX();
        std::vector<float> targets;
        for (int frame = 0; frame < 100; ++frame) {
            run.RunFrames(1);
            // Frames without a steering target count as 0, which keeps both lists the same length
            // and comparable index by index.
            targets.push_back(run.Bot().SteeringTarget().value_or(0.f));
        }
        return targets;
    };
    const std::vector<float> calm = steer(false);
    const std::vector<float> warned = steer(true);
    ASSERT_EQ(calm.size(), warned.size());
    const double frame = 1.0 / 60.0;
    // The list's size stands for "no difference yet"; the loop stops at the first frame where the
    // targets are more than 0.001 apart.
    std::size_t parted = calm.size();
    for (std::size_t i = 0; i < calm.size() && parted == calm.size(); ++i)
        if (std::abs(calm[i] - warned[i]) > 1e-3f)
            parted = i;
    ASSERT_LT(parted, calm.size()) << "the bot never reacted";
    // Entry 0 is taken after one frame, so an index of 59 means 60 frames, or one second.
    const double reactedAfter = static_cast<double>(parted + 1) * frame;
    EXPECT_GE(reactedAfter, ZIDI::AutoplayPolicy::kLeapWaitMin - frame);
    // The slack of a frame or two allows for the reaction being noticed on whole frames only.
    EXPECT_LE(reactedAfter, ZIDI::AutoplayPolicy::kLeapWaitMax + 2 * frame);
    // It swerves hard, well clear of where it was heading.
    float widest = 0;
    for (std::size_t i = parted; i < calm.size(); ++i)
        widest = std::max(widest, std::abs(calm[i] - warned[i]));
    EXPECT_GE(widest, 2.f);
}

// On foot, a gear wheel swinging over the road is passed on its open side
// with room to spare: level 15 opens with one over the left and middle lanes.
TEST(AutoplayThreatTest, TheBotRunsPastAGearWheelWithoutTouchingIt) {
    BotRun run(ZIDI::UserData{14, 15, 2, 4});
    ASSERT_TRUE(run.RunUntil([&] { return run.Running(); }, 30.f));
    const std::string scene = ZIDI::RunStats::Get().Current().scene;
    ASSERT_TRUE(scene == "Level15" || scene == "Level1015") << scene;
    // The wait ends on a finished level too, so a crash shows up at once; the assertion on
    // FinishedLevels() then tells the two outcomes apart.
    const bool pastTheWheel = run.RunUntil(
        [&] {
            return run.FinishedLevels() > 0 ||
                   (run.Player() && run.Player()->GetTransform().Position().z > 56.f);
        },
        20.f);
    ASSERT_TRUE(pastTheWheel);
    // The message is built only when the assertion fails, and then the list has an entry, so
    // front() is not called on an empty list.
    ASSERT_EQ(run.FinishedLevels(), 0u)
        << "lost to " << ZIDI::RunStats::Get().Finished().front().cause;
}

// Two runs of the same seed make the same input, event for event.
TEST(AutoplayDeterminismTest, TheSameRunMakesTheSameInputStream) {
    const auto play = [] {
        BotRun run;
        EXPECT_TRUE(run.RunUntil([&] { return run.Running(); }, 30.f));
        run.RunSeconds(12.f);
        return run.Recorded();
    };
    const std::string first = play();
    const std::string second = play();
    // Without this, two empty recordings would pass as equal.
    EXPECT_GT(ReadScript(first).size(), 5u);
    EXPECT_EQ(first, second);
}

}  // namespace
