// The player takes the level's camera rig, and on the first level of a fresh
// record plays the bank opening: it kicks the doors open, runs out to the
// track's start, looks around while the camera swings to the running view,
// and then starts the run by itself.

#include "engine/scene/Transform.h"
#include "engine/tween/Tweens.h"
#include "framework/ui/UIComponent.h"
#include "zidi/core/GameEntry.h"
#include "zidi/core/GameSetting.h"
#include "zidi/core/IEnumeratorHelper.h"
#include "zidi/entities/PlayerRootEntity.h"
#include "zidi/game/CameraFollower.h"
#include "zidi/game/Game.h"
#include "zidi/game/LevelReader.h"
#include "zidi/ui/UIExtension.h"
#include "zidi/ui/UIFormId.h"

namespace ZIDI {
namespace {

const Engine::Vec3 kBankStart{15, 0, 0};
const Engine::Vec3 kTrackStart{0, 0, 0};

CameraFollower* LevelCamera() {
    return LevelReader::Instance().CameraFollower();
}

bool IsBankViewOn() {
    const GameSetting* setting = GameSetting::Instance();
    return setting && setting->Setting() && setting->Setting()->OpenBankView;
}

// A step of the opening runs only while the show that started it lasts: a
// level torn down meanwhile (or a pooled player shown again) keeps its
// handlers, forms and state to itself.
template <class Step>
auto WhileShown(PlayerRootEntity& player, int showSerial, Step step) {
    return [self = Engine::Ref<PlayerRootEntity>(&player), showSerial, step]() mutable {
        PlayerRootEntity* p = self.Get();
        if (p && p->Available() && p->ShowSerial() == showSerial)
            step(*p);
    };
}

void StartRun(PlayerRootEntity& player) {
    player.PlayAni_Run(0.2f);
    player.Register();
    if (Framework::UIComponent* ui = GameEntry::UI()) {
        UIExtension::OpenUIForm(*ui, UIFormId::GameForm);
        UIExtension::OpenUIForm(*ui, UIFormId::HomeForm);
    }
    Game::Instance().Start();
}

void TurnToTrack(PlayerRootEntity& player, int serial) {
    if (CameraFollower* camera = LevelCamera())
        camera->ChangePlayerMoveView(0.5f);
    Engine::Tweens::RotateTo(player.GetTransform(), {0, 0, 0}, 0.5f, Engine::RotateMode::Fastest)
        .OnComplete(WhileShown(player, serial, StartRun));
}

void RunOut(PlayerRootEntity& player, int serial) {
    player.PlayAni_Run(0.2f);
    Engine::Tweens::MoveTo(player.GetTransform(), kTrackStart, 2.f)
        .SetEase(Engine::Ease::Linear)
        .OnComplete(WhileShown(player, serial, [serial](PlayerRootEntity& p) {
            p.PlayAni_Look(0.2f);
            IEnumeratorHelper::Instance().DelayCallback(
                1.2f,
                WhileShown(p, serial, [serial](PlayerRootEntity& q) { TurnToTrack(q, serial); }));
        }));
}

}  // namespace

void PlayerRootEntity::AddFollowCamera() {
    if (CameraFollower* camera = LevelCamera())
        camera->SetTarget(&GetTransform());
    if (IsBankViewOn())
        BankView();
    else
        Register();
}

void PlayerRootEntity::BankView() {
    Engine::Transform& transform = GetTransform();
    transform.SetPosition(kBankStart);
    transform.SetEulerAngles({0, -90, 0});
    if (CameraFollower* camera = LevelCamera())
        camera->ChangeBankView();
    const int serial = m_ShowSerial;
    IEnumeratorHelper& helper = IEnumeratorHelper::Instance();
    helper.DelayCallback(
        0.5f, WhileShown(*this, serial, [serial](PlayerRootEntity& player) {
            player.PlayAni_Kick(0.2f);
            IEnumeratorHelper& later = IEnumeratorHelper::Instance();
            later.DelayCallback(0.5f, WhileShown(player, serial, [](PlayerRootEntity&) {
                                    LevelReader::Instance().OpenBankDoor();
                                }));
            later.DelayCallback(1.f, WhileShown(player, serial, [serial](PlayerRootEntity& p) {
                                    RunOut(p, serial);
                                }));
        }));
}

}  // namespace ZIDI
