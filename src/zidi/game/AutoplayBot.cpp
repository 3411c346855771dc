#include "zidi/game/AutoplayBot.h"

#include "engine/core/UIScreen.h"
#include "engine/input/Input.h"
#include "engine/input/InputEvent.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/physics/Collider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleBurst.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/ui/UIEventSystem.h"
#include "engine/ui/UISnapshot.h"
#include "framework/entity/Entity.h"
#include "framework/entity/EntityComponent.h"
#include "framework/ui/UIComponent.h"
#include "framework/ui/UIForm.h"
#include "zidi/core/GameEntry.h"
#include "zidi/core/GameSetting.h"
#include "zidi/entities/PlayerRootEntity.h"
#include "zidi/game/CameraFollower.h"
#include "zidi/game/Game.h"
#include "zidi/game/GameBase.h"
#include "zidi/game/LevelReader.h"
#include "zidi/npc/SceneNpcComp.h"
#include "zidi/ui/LoadErrorView.h"
#include "zidi/ui/UIExtension.h"
#include "zidi/ui/UIFormId.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace ZIDI {
namespace {

using Kind = AutoplaySighting::Kind;

constexpr int kFinger = -1;  // the mouse finger
constexpr const char* kNextButton = "nextBtn";

// Half the width across the road each kind of thing covers, the player's own
// half width included, in units.
constexpr float kPrizeReach = 1.0f;
constexpr float kVehicleReach = 1.4f;
constexpr float kDangerClearance = 1.5f;
constexpr float kBumpClearance = 1.4f;
// Kept between a gear wheel's rim and the player's side.
constexpr float kWheelMargin = 0.25f;
// Followers and officers further back than this are out of a glance's reach.
constexpr float kGlanceBack = 16.f;
// Seconds after an exclamation by which its leap has come or been given up.
constexpr double kLeapMemorySeconds = 2.5;

// A danger nearer along the track than this is reached before the steering
// has brought the player across it.
constexpr float kLevelReach = 1.f;
// Score weights: any danger outweighs every prize in sight.
constexpr float kDangerWeight = -1000.f;
constexpr float kBumpWeight = -3.f;
constexpr float kPrizeWeight = 1.f;
// Each unit of steering away from the current target costs this much.
constexpr float kMovePenalty = 0.02f;

float DistanceToSpan(float x, const AutoplaySighting& s) {
    if (x < s.minX)
        return s.minX - x;
    if (x > s.maxX)
        return x - s.maxX;
    return 0;
}

// Whether steering from `fromX` to `toX` runs into the span on the way,
// starting from outside it: from inside, every way out is a way out.
bool CrossesInto(float fromX, float toX, const AutoplaySighting& s) {
    if (DistanceToSpan(fromX, s) <= 0)
        return false;
    return std::min(fromX, toX) <= s.maxX && std::max(fromX, toX) >= s.minX;
}

// A sighting that counts for the choice at hand, with what the choice reads
// of it for every x it tries.
struct InReach {
    const AutoplaySighting* sighting;
    float ahead;
    float nearness;
};

// The sightings between just behind the player and the look-ahead, in order.
// Every x the choice tries reads the same ones, so they are picked once.
std::vector<InReach> SightingsInReach(Engine::Vec3 player,
                                      std::span<const AutoplaySighting> sightings) {
    std::vector<InReach> inReach;
    inReach.reserve(sightings.size());
    for (const AutoplaySighting& s : sightings) {
        const float ahead = s.z - player.z;
        // A danger level with the player still matters: it can be touched.
        const float behindAllowed = s.kind == Kind::Danger ? -1.f : 0.f;
        if (ahead <= behindAllowed || ahead > AutoplayPolicy::kLookAhead)
            continue;
        inReach.push_back({&s, ahead, 1.f - std::max(ahead, 0.f) / AutoplayPolicy::kLookAhead});
    }
    return inReach;
}

float ScoreAt(float x, Engine::Vec3 player, std::span<const InReach> inReach) {
    float score = 0;
    for (const InReach& r : inReach) {
        const AutoplaySighting& s = *r.sighting;
        const float distance = DistanceToSpan(x, s);
        switch (s.kind) {
            case Kind::Danger:
                // One level with the player is there all the way across:
                // a target beyond it is reached only through it.
                if (distance <= 0 || (r.ahead <= kLevelReach && CrossesInto(player.x, x, s)))
                    score += kDangerWeight * (1.f + r.nearness);
                break;
            case Kind::Bump:
                if (distance <= 0)
                    score += kBumpWeight * (0.5f + r.nearness);
                break;
            case Kind::Prize:
                // Full credit on the prize, fading to nothing two units off.
                score += kPrizeWeight * r.nearness * std::max(0.f, 1.f - distance / 2.f);
                break;
        }
    }
    return score;
}

AutoplaySighting Span(Kind kind, float z, float x, float reach) {
    return {kind, z, x - reach, x + reach};
}

bool IsActive(const Engine::Transform& t) {
    return t.GetGameObject().ActiveInHierarchy();
}

Engine::Vec2 WholePixels(Engine::Vec2 p) {
    return {std::round(p.x), std::round(p.y)};
}

// The screen point of an object's rect centre; none off a screen-space canvas.
std::optional<Engine::Vec2> ScreenCentre(const Engine::GameObject& object) {
    Engine::UIScreenLayout layout;
    if (!Engine::ComputeScreenLayout(object, layout))
        return std::nullopt;
    const Engine::Rect& r = layout.rect;
    return WholePixels(layout.toScreen.Apply({r.x + r.width * 0.5f, r.y + r.height * 0.5f}));
}

Engine::GameObject* FindRoot(const Engine::Scene& scene, std::string_view name) {
    for (Engine::GameObject* root : scene.RootObjects())
        if (root->Name() == name)
            return root;
    return nullptr;
}

// An officer's sight reads as aiming once its white has mostly turned red.
bool SightIsRed(const SceneNpcComp& officer) {
    const Engine::Transform* scope = officer.Scope();
    if (!scope || !IsActive(*scope))
        return false;
    const auto* mesh = scope->GetGameObject().GetComponent<Engine::MeshRenderer>();
    return mesh && mesh->GetMaterial().GetColor().g < 0.5f;
}

// Where across the road an officer's gun points: its sight rides on the
// barrel, off the officer's middle.
float SightX(const SceneNpcComp& officer) {
    const Engine::Transform* scope = officer.Scope();
    return (scope ? scope : &officer.GetTransform())->Position().x;
}

bool ExclamationShows(const SceneNpcComp& npc) {
    const Engine::Transform* fx = npc.GetTransform().FindDescendant("FX_Exclamations1");
    const auto* burst = fx ? fx->GetGameObject().GetComponent<Engine::ParticleBurst>() : nullptr;
    return burst && burst->IsPlaying();
}

// Whether a follower still shows the kind of threat it was seen with, or
// the first threat it shows now.
std::optional<AutoplayThreat::Kind> ThreatShown(const SceneNpcComp& npc,
                                                std::optional<AutoplayThreat::Kind> known) {
    const SceneNpcFState state = npc.CurrentStateKey();
    if (npc.IsPolice())
        return state == SceneNpcFState::Follow && SightIsRed(npc)
                   ? std::optional(AutoplayThreat::Kind::Aim)
                   : std::nullopt;
    // A leap is pending from the exclamation until it is given up or done.
    const bool pending =
        known == AutoplayThreat::Kind::Leap &&
        (state == SceneNpcFState::Follow || (state == SceneNpcFState::Swoop && npc.IsCanHit));
    if (pending || (state == SceneNpcFState::Follow && ExclamationShows(npc)))
        return AutoplayThreat::Kind::Leap;
    return std::nullopt;
}

// A wheel's reach is that of its collider; a wheel without one is given the
// clearance of any danger.
float WheelClearanceOf(const Engine::Transform& wheel, const PlayerRootEntity& player) {
    const auto* sphere = wheel.GetGameObject().GetComponent<Engine::SphereCollider>();
    return sphere ? AutoplayPolicy::WheelClearance(sphere->Radius(), player.PlayerWidth)
                  : kDangerClearance;
}

bool OpeningIsPlaying() {
    const GameSetting* setting = GameSetting::Instance();
    return setting && setting->Setting() && setting->Setting()->OpenBankView;
}

}  // namespace

float AutoplayPolicy::ChooseTargetX(Engine::Vec3 player, float currentTargetX,
                                    std::span<const AutoplaySighting> sightings, float halfTrack) {
    const float limit = std::max(halfTrack, 0.f);
    const int steps = static_cast<int>(std::floor(2.f * limit / kLaneStep + 1e-4f));
    const std::vector<InReach> inReach = SightingsInReach(player, sightings);
    float best = std::clamp(currentTargetX, -limit, limit);
    float bestScore = ScoreAt(best, player, inReach);
    for (int i = 0; i <= steps; ++i) {
        const float x = -limit + static_cast<float>(i) * kLaneStep;
        const float score =
            ScoreAt(x, player, inReach) - kMovePenalty * std::abs(x - currentTargetX);
        if (score > bestScore + 1e-4f) {
            best = x;
            bestScore = score;
        }
    }
    return best;
}

float AutoplayPolicy::WheelClearance(float wheelRadius, float playerWidth) {
    return std::max(kDangerClearance, wheelRadius + playerWidth * 0.5f + kWheelMargin);
}

std::minstd_rand AutoplayPolicy::ReactionDraws(unsigned seed) {
    std::seed_seq sequence{seed};
    return std::minstd_rand(sequence);
}

std::optional<AutoplaySighting> AutoplayPolicy::Dodge(const AutoplayThreat& threat,
                                                      Engine::Vec3 player, double now) {
    if (now < threat.reactAt)
        return std::nullopt;
    return Span(Kind::Danger, player.z, threat.lineX, threat.clearance);
}

AutoplayPolicy::AimHabits AutoplayPolicy::AimHabitsAfter(int lossesInARow) {
    const double practice =
        static_cast<double>(std::clamp(lossesInARow, 0, kLessonsToLearn)) / kLessonsToLearn;
    AimHabits habits;
    habits.clearance += (kAimClearance - kAimClearanceUnlearnt) * static_cast<float>(practice);
    habits.waitMax += (kAimWaitLearnt - kAimWaitMax) * practice;
    habits.patienceMin += (kShotPatienceLearnt - kShotPatienceMin) * practice;
    return habits;
}

AutoplayBot::AutoplayBot() : source_(std::make_shared<Engine::ScriptedInputSource>()) {
    Engine::InputSystem::GetOrCreate().AddSource(source_);
}

AutoplayBot::~AutoplayBot() {
    Engine::World* world = Engine::World::Find();
    if (Engine::InputSystem* input = world ? world->FindSystem<Engine::InputSystem>() : nullptr)
        input->RemoveSource(*source_);
}

std::optional<float> AutoplayBot::SteeringTarget() const {
    if (!drag_)
        return std::nullopt;
    return drag_->anchorTargetX +
           (drag_->position.x - drag_->anchor.x) / PlayerRootEntity::kPixelsPerUnit;
}

void AutoplayBot::Run(Engine::FramePhase /*phase*/, float /*seconds*/) {
    const Game* game = Game::Find();
    if (!game)
        return;
    const double now = Engine::World::Get().GetTime().time;
    // Something did not load: try again, as a player would.
    if (const LoadErrorView* errors = LoadErrorView::instance(); errors && errors->IsShown()) {
        if (drag_)
            Lift();
        else if (const Engine::GameObject* retry = errors->RetryButton())
            Click(*retry, now);
        return;
    }
    GameBase* mode = game->CurrentGame();
    PlayerRootEntity* player = mode ? mode->PlayerRoot() : nullptr;
    switch (game->State) {
        case GameState::Loaded:
        case GameState::Started:
            if (player) {
                PlayRun(*player, now);
                return;
            }
            break;
        case GameState::Finish:
            if (!drag_)
                PressNextButton(now);
            break;
        default:
            break;
    }
    if (drag_)
        Lift();
}

// ---------------------------------------------------------------- the run

void AutoplayBot::PlayRun(PlayerRootEntity& player, double now) {
    const GameState state = Game::Instance().State;
    if (state == GameState::Loaded) {
        if (OpeningIsPlaying())
            return;  // the opening starts the run by itself
        if (!drag_) {
            Press(player, now);
        } else if (now - drag_->pressedAt >= kStartRetry) {
            Lift();  // the tap went unheard (a form was in the way, say): try again
        }
        return;
    }
    if (!drag_) {
        Press(player, now);
        return;
    }
    if (!watchedLevelRoot_)
        WatchLevel();
    const float halfTrack = player.RoadWidth * 0.5f - player.PlayerWidth * 0.5f;
    GlanceBack(player, now);
    const std::vector<AutoplaySighting> sightings = Look(player, now);
    const float target = AutoplayPolicy::ChooseTargetX(player.GetTransform().Position(),
                                                       *SteeringTarget(), sightings, halfTrack);
    SteerTowards(target, halfTrack);
}

void AutoplayBot::Press(PlayerRootEntity& player, double now) {
    // The finger's x maps straight onto the road: the centre of the screen
    // is the middle of the road, whatever the player's x when it goes down.
    const float playerX = player.GetTransform().Position().x;
    const Engine::Vec2 at =
        WholePixels({Engine::UIScreen::Width() * 0.5f + playerX * PlayerRootEntity::kPixelsPerUnit,
                     PressRowY()});
    drag_ = Drag{at, playerX, at, now};
    watchedLevelRoot_.Reset();  // a new run: look at the level afresh
    threats_.clear();
    source_->Push(Engine::InputEvent::FingerDown(kFinger, at));
}

void AutoplayBot::SteerTowards(float targetX, float halfTrack) {
    const float limit = std::max(halfTrack, 0.f);
    constexpr float kScale = PlayerRootEntity::kPixelsPerUnit;
    const auto fingerXFor = [&](float x) {
        return drag_->anchor.x + (x - drag_->anchorTargetX) * kScale;
    };
    // A finger past the track's edge would move the game's target no
    // further, and the bot's idea of the target would drift from the game's.
    const float lowest = std::ceil(fingerXFor(-limit));
    const float highest = std::floor(fingerXFor(limit));
    const float wanted = std::clamp(std::round(fingerXFor(targetX)), lowest, highest);
    const float step =
        std::clamp(wanted - drag_->position.x, -kMaxDragPixelsPerFrame, kMaxDragPixelsPerFrame);
    const Engine::Vec2 next = WholePixels({drag_->position.x + step, drag_->position.y});
    if (next.x == drag_->position.x || Engine::Input::IsPointOverGui(next))
        return;
    drag_->position = next;
    source_->Push(Engine::InputEvent::FingerMove(kFinger, next));
}

void AutoplayBot::Lift() {
    source_->Push(Engine::InputEvent::FingerUp(kFinger, drag_->position));
    drag_.reset();
}

// A row of the screen where a drag across the road's whole width touches no
// UI element, so the game hears every move.
float AutoplayBot::PressRowY() const {
    const Engine::Vec2 screen = Engine::UIScreen::Size();
    const float reach = 4.f * PlayerRootEntity::kPixelsPerUnit;
    for (const float fraction : {0.35f, 0.45f, 0.25f, 0.55f, 0.65f, 0.15f}) {
        const float y = std::round(screen.y * fraction);
        bool clear = true;
        for (const float dx : {-reach, 0.f, reach})
            clear = clear && !Engine::Input::IsPointOverGui({screen.x * 0.5f + dx, y});
        if (clear)
            return y;
    }
    return std::round(screen.y * 0.35f);
}

// ---------------------------------------------------------------- the forms

void AutoplayBot::PressNextButton(double now) {
    const Framework::UIComponent* ui = GameEntry::UI();
    if (!ui)
        return;
    // The form being left tells a lost level from a passed one.
    const bool lost = UIExtension::HasUIForm(*ui, UIFormId::FailForm);
    for (const Framework::UIForm* form : ui->GetAllLoadedUIForms()) {
        const Engine::GameObject* root = form->Handle();
        const Engine::Transform* button =
            root ? root->GetTransform().FindDescendant(kNextButton) : nullptr;
        if (button && Click(button->GetGameObject(), now)) {
            lossesInARow_ = lost ? lossesInARow_ + 1 : 0;
            ++nextClicks_;
            return;
        }
    }
}

bool AutoplayBot::Click(const Engine::GameObject& button, double now) {
    if (now - lastClickAt_ < kClickCooldown || !IsActive(button.GetTransform()))
        return false;
    const std::optional<Engine::Vec2> at = ScreenCentre(button);
    // Only a button the raycaster would hit there is worth a click: the
    // fail form shows it a moment after it opens.
    if (!at || Engine::UIEventSystem::GetOrCreate().HandlerObjectAt(*at) != &button)
        return false;
    source_->Push(Engine::InputEvent::FingerDown(kFinger, *at));
    source_->Push(Engine::InputEvent::FingerUp(kFinger, *at));
    lastClickAt_ = now;
    return true;
}

// ---------------------------------------------------------------- looking

void AutoplayBot::WatchLevel() {
    watched_.clear();
    const LevelReader* reader = LevelReader::Find();
    const CameraFollower* rig = reader ? reader->CameraFollower() : nullptr;
    const Engine::Scene* scene = rig ? rig->GetGameObject().GetScene() : nullptr;
    if (!scene)
        return;
    struct Group {
        const char* root;
        const char* name;  // none: every child of the root
        Role role;
    };
    static constexpr Group kGroups[] = {
        {"Obstacle", "Roadblock", Role::Roadblock},   {"Obstacle", "Oiltank", Role::Oiltank},
        {"Obstacle", "Gearwheel", Role::Gearwheel},   {"Obstacle", "Accelerate", Role::Pad},
        {"Obstacle", "AccelerationRoad", Role::Road}, {"NPC", nullptr, Role::Npc},
    };
    for (const Group& group : kGroups) {
        Engine::GameObject* root = FindRoot(*scene, group.root);
        if (!root)
            continue;
        watchedLevelRoot_ = root;
        Engine::Transform* holder =
            group.name ? root->GetTransform().FindDescendant(group.name) : &root->GetTransform();
        if (holder)
            AddWatched(*holder, group.role);
    }
    if (Engine::GameObject* vehicles = FindRoot(*scene, "Vehicle")) {
        watchedLevelRoot_ = vehicles;
        for (Engine::Transform* child : vehicles->GetTransform().Children()) {
            const std::string& name = child->GetGameObject().Name();
            const Role role = name == "PoliceCar"    ? Role::PoliceCar
                              : name == "Motorcycle" ? Role::Motorcycle
                                                     : Role::Car;
            watched_.push_back({role, child, nullptr, nullptr});
        }
    }
}

void AutoplayBot::AddWatched(Engine::Transform& group, Role role) {
    for (Engine::Transform* child : group.Children()) {
        Watched watched{role, child, nullptr, nullptr};
        if (role == Role::Gearwheel) {
            watched.object = child->FindDescendant("Wheel");
            watched.minMarker = child->FindDescendant("MinX");
            watched.maxMarker = child->FindDescendant("MaxX");
            if (!watched.object)
                continue;
        }
        watched_.push_back(watched);
    }
}

std::vector<AutoplaySighting> AutoplayBot::Look(const PlayerRootEntity& player, double now) const {
    std::vector<AutoplaySighting> out;
    const Engine::Vec3 at = player.GetTransform().Position();
    const PlayerState body = player.CurPlayerState();
    const bool onFoot = body == PlayerState::Body;
    for (const Watched& w : watched_) {
        const Engine::Transform* t = w.object.Get();
        if (!t || !IsActive(*t))
            continue;
        const Engine::Vec3 p = t->Position();
        if (p.z < at.z - 1.f || p.z > at.z + AutoplayPolicy::kLookAhead)
            continue;
        switch (w.role) {
            case Role::Roadblock:
            case Role::Oiltank:
                out.push_back(Span(Kind::Bump, p.z, p.x, kBumpClearance));
                break;
            case Role::Gearwheel: {
                if (!onFoot)
                    break;  // vehicles ride through wheels
                const float clearance = WheelClearanceOf(*t, player);
                AutoplaySighting s = Span(Kind::Danger, p.z, p.x, clearance);
                // A swinging wheel covers its whole swing.
                for (const auto& marker : {w.minMarker, w.maxMarker}) {
                    if (const Engine::Transform* m = marker.Get()) {
                        s.minX = std::min(s.minX, m->Position().x - clearance);
                        s.maxX = std::max(s.maxX, m->Position().x + clearance);
                    }
                }
                out.push_back(s);
                break;
            }
            case Role::Pad:
            case Role::Road:
            case Role::Npc:
                out.push_back(Span(Kind::Prize, p.z, p.x, kPrizeReach));
                break;
            case Role::Car:
                if (onFoot)
                    out.push_back(Span(Kind::Prize, p.z, p.x, kVehicleReach));
                break;
            case Role::Motorcycle:
                if (body != PlayerState::Motorcycle)
                    out.push_back(Span(Kind::Prize, p.z, p.x, kVehicleReach));
                break;
            case Role::PoliceCar:
                if (onFoot)
                    out.push_back(Span(Kind::Danger, p.z, p.x, kDangerClearance));
                break;
        }
    }
    if (onFoot) {
        for (const Noticed& noticed : threats_)
            if (const auto dodge = AutoplayPolicy::Dodge(noticed.threat, at, now))
                out.push_back(*dodge);
    }
    return out;
}

void AutoplayBot::GlanceBack(const PlayerRootEntity& player, double now) {
    const Engine::Vec3 at = player.GetTransform().Position();
    std::vector<Noticed> seen;
    for (const Watched& w : watched_) {
        const Engine::Transform* t = w.object.Get();
        if (w.role != Role::Npc || !t || !IsActive(*t))
            continue;
        const Engine::Vec3 p = t->Position();
        if (std::abs(p.z - at.z) > kGlanceBack)
            continue;
        const auto* npc = t->GetGameObject().GetComponent<SceneNpcComp>();
        if (!npc)
            continue;
        const auto known = std::find_if(threats_.begin(), threats_.end(),
                                        [&](const Noticed& n) { return n.npc.Get() == t; });
        // A leap comes within moments of its exclamation or not at all.
        const bool forgotten = known != threats_.end() &&
                               known->threat.kind == AutoplayThreat::Kind::Leap &&
                               npc->CurrentStateKey() != SceneNpcFState::Swoop &&
                               now - known->threat.noticedAt > kLeapMemorySeconds;
        const bool isKnown = known != threats_.end() && !forgotten;
        // A new threat is one seen behind; a leaper that lands level with or
        // past the player is still kept clear of.
        if (!isKnown && p.z > at.z)
            continue;
        const auto kind =
            ThreatShown(*npc, isKnown ? std::optional(known->threat.kind) : std::nullopt);
        if (!kind) {
            // The shot comes as the sight clears and is on its way a moment
            // more: its line stays out of bounds until it must have passed.
            if (isKnown && known->threat.kind == AutoplayThreat::Kind::Aim &&
                now - known->lastShownAt <= known->threat.keepClearFor)
                seen.push_back(*known);
            continue;
        }
        Noticed noticed = isKnown && known->threat.kind == *kind
                              ? *known
                              : Noticed{w.object, Notice(*kind, now), now};
        noticed.lastShownAt = now;
        // The line is fixed when the bot acts: a leaper aims where the player
        // stands as it takes off, a bullet flies from the gun under the sight.
        if (now < noticed.threat.reactAt)
            noticed.threat.lineX = *kind == AutoplayThreat::Kind::Leap ? at.x : SightX(*npc);
        seen.push_back(noticed);
    }
    threats_ = std::move(seen);
}

AutoplayThreat AutoplayBot::Notice(AutoplayThreat::Kind kind, double now) {
    if (kind == AutoplayThreat::Kind::Leap)
        return {kind, now, now + Draw(AutoplayPolicy::kLeapWaitMin, AutoplayPolicy::kLeapWaitMax),
                0, AutoplayPolicy::kLeapClearance};
    const AutoplayPolicy::AimHabits habits = AutoplayPolicy::AimHabitsAfter(lossesInARow_);
    const double reactAt = now + Draw(habits.waitMin, habits.waitMax);
    return {kind, now, reactAt, 0, habits.clearance, Draw(habits.patienceMin, habits.patienceMax)};
}

double AutoplayBot::Draw(double low, double high) {
    const double unit = static_cast<double>(reactionDraws_() - std::minstd_rand::min()) /
                        static_cast<double>(std::minstd_rand::max() - std::minstd_rand::min());
    return low + (high - low) * unit;
}

}  // namespace ZIDI
