/*
 * Writes a snapshot of the running game to a shared stream as one JSON line per step. Run collects
 * the clock, level, player, camera, open forms and NPC counts through the small helpers above the
 * class methods. Moments arrive separately: the bus subscription passes their texts to Hear, which
 * queues them until Run takes the whole queue into its line. A step without a stream or a current
 * game writes nothing and leaves the queue waiting for the next line.
 */
#include "zidi/game/TraceWriter.h"

#include "engine/animation/Animator.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "framework/data_table/DataTableComponent.h"
#include "framework/event/EventComponent.h"
#include "framework/ui/UIComponent.h"
#include "framework/ui/UIForm.h"
#include "zidi/core/AssetUtility.h"
#include "zidi/core/GameEntry.h"
#include "zidi/data/DRUIForm.h"
#include "zidi/entities/PlayerRootEntity.h"
#include "zidi/game/CameraFollower.h"
#include "zidi/game/Game.h"
#include "zidi/game/GameBase.h"
#include "zidi/game/LevelReader.h"
#include "zidi/game/RunMoments.h"
#include "zidi/game/RunStats.h"
#include "zidi/npc/SceneNpcComp.h"
#include "zidi/services/UserComponent.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <utility>

namespace ZIDI {
namespace {

// Three decimals hide the noise of floats widened to double: 0.1f would print as
// 0.10000000149011612, but becomes round(100.0000015) / 1000 = 0.1.
double Round3(double v) {
    return std::round(v * 1000.0) / 1000.0;
}

const char* BodyName(PlayerState state) {
    switch (state) {
        case PlayerState::Car:
            return "Car";
        case PlayerState::Motorcycle:
            return "Motorcycle";
        default:
            return "Body";
    }
}

// The table ids of the open forms, top first.
nlohmann::json OpenFormIds() {
    nlohmann::json ids = nlohmann::json::array();
    const Framework::UIComponent* ui = GameEntry::UI();
    const Framework::DataTableComponent* tables = GameEntry::DataTable();
    const auto* rows = tables ? tables->GetDataTable<DRUIForm>() : nullptr;
    // Without the UI or the form table the result is an empty array, not null, so "forms" keeps
    // its type in the line.
    if (!ui || !rows)
        return ids;
    for (const Framework::UIForm* form : ui->GetAllLoadedUIForms()) {
        // A form is matched to its row by asset path; one that no row names is left out, so the
        // list can be shorter than the open forms.
        const DRUIForm* row = rows->GetDataRow([&](const DRUIForm& r) {
            return AssetUtility::GetUIFormAsset(r.AssetName()) == form->UIFormAssetName();
        });
        if (row)
            ids.push_back(row->Id());
    }
    return ids;
}

// The animator state the body plays, or empty while the body has none.
std::string AnimName(const PlayerRootEntity& player) {
    const Engine::Animator* animator = player.CachedAnimator();
    return animator != nullptr ? animator->CurrentStateName() : std::string();
}

const CameraFollower* CurrentCameraFollower() {
    const LevelReader* reader = LevelReader::Find();
    return reader != nullptr ? reader->CameraFollower() : nullptr;
}

nlohmann::ordered_json CameraJson(const CameraFollower& follower) {
    const Engine::Transform* camera = follower.CameraPoint();
    const Engine::Vec3 p = camera != nullptr ? camera->Position() : Engine::Vec3{};
    // The JSON library reads a braced list of pairs that start with a string as an object, and the
    // three bare numbers as an array.
    return {{"pos", {Round3(p.x), Round3(p.y), Round3(p.z)}}, {"bank", follower.IsBank()}};
}

nlohmann::ordered_json PlayerJson(const PlayerRootEntity& player) {
    const Engine::Transform& t = player.GetTransform();
    const Engine::Vec3 p = t.Position();
    return {{"pos", {Round3(p.x), Round3(p.y), Round3(p.z)}},
            {"yaw", Round3(t.EulerAngles().y)},
            {"body", BodyName(player.CurPlayerState())},
            {"moveSpeed", Round3(player.MoveSpeed())},
            {"bonus", Round3(player.GetAddSpeed())},
            {"money", player.AddMoneyNum()},
            {"followers", player.FollowNum()},
            {"finger", player.CurrentFingerIndex()},
            {"anim", AnimName(player)}};
}

}  // namespace

std::shared_ptr<std::ostream> TraceWriter::OpenFile(const std::string& path) {
    // Truncation empties an existing file, so a restart that opened the path again would lose the
    // lines written before it.
    auto out = std::make_shared<std::ofstream>(path, std::ios::trunc);
    if (!*out) {
        Engine::Log::Error("Can not write the trace to '" + path + "'.");
        return nullptr;
    }
    return out;
}

void TraceWriter::Listen(Framework::EventComponent& events) {
    momentSubscription_ = events.Subscribe(
        RunMomentEvent::EventId, [this](Framework::EventSender, const Framework::GameEventArgs& e) {
            // The cast relies on the subscription being made for RunMomentEvent's id alone.
            // Moments without trace text are not listed.
            const auto& moment = static_cast<const RunMomentEvent&>(e);
            if (!moment.TraceText.empty())
                Hear(moment.TraceText);
        });
}

void TraceWriter::Hear(std::string event) {
    // The oldest moment makes room: with 256 waiting, the next one pushes out the first and the
    // count stays 256.
    if (events_.size() >= kMaxPendingEvents)
        events_.erase(events_.begin());
    events_.push_back(std::move(event));
}

std::vector<std::string> TraceWriter::TakeEvents() {
    // The exchange leaves the queue empty, so a moment is listed in one line only.
    return std::exchange(events_, {});
}

void TraceWriter::Run(Engine::FramePhase /*phase*/, float /*seconds*/) {
    if (!out_)
        return;
    const Game* game = Game::Find();
    const GameBase* mode = game ? game->CurrentGame() : nullptr;
    if (!mode)
        return;
    const Engine::Time& time = Engine::World::Get().GetTime();
    nlohmann::ordered_json line;
    line["t"] = Round3(time.fixedTime);
    line["frame"] = time.frameCount;
    line["state"] = GameStateName(game->State);
    UserComponent* user = GameEntry::User();
    line["uiLevelId"] = user ? user->GetUILevelId() : 0;
    line["scene"] = RunStats::Get().Current().scene;
    // The "player" and "camera" keys are absent, not null, while there is none; a reader must
    // allow for that.
    if (const PlayerRootEntity* player = mode->PlayerRoot())
        line["player"] = PlayerJson(*player);
    if (const CameraFollower* camera = CurrentCameraFollower())
        line["camera"] = CameraJson(*camera);
    line["forms"] = OpenFormIds();
    const NpcStateCounts npcs = SceneNpcComp::CountNpcStates();
    line["npcs"] = {{"Idle", npcs.idle},
                    {"Follow", npcs.follow},
                    {"Swoop", npcs.swoop},
                    {"retired", npcs.retired}};
    // Taken only here, past the early returns, so that no moment is lost to a step that writes no
    // line. The line ends in a plain newline without a flush, so the latest lines may still sit in
    // the stream's buffer.
    line["events"] = TakeEvents();
    *out_ << line.dump() << '\n';
}

}  // namespace ZIDI
