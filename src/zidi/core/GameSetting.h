#pragma once
// Designer-tuned switches and camera views: the game's settings asset
// (GameSettingSo) and the start-up scene's GameSetting behaviour that makes it
// reachable. Settings assets are JSON documents (".asset") read from the
// content root together with the start-up scene; a camera view is an asset of
// its own that the game settings name.

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/scene/Behaviour.h"

#include <memory>
#include <string>

namespace Engine {
class DocumentNode;
}

namespace ZIDI {

enum class AntiAddict { AlwaysShow = 1, AlwaysHide = 2, OnlyCN = 3 };

enum class CameraPort { None = 0, Takeoff = 1, Flying = 2, Climb = 3, PlayerMove = 4, Bank = 5 };

struct CameraViewPortSettingSo {
    std::string portName;
    Engine::Vec3 followT{0, 0, 0};
    float rotate = 0;
    float rotateT = 0.05f;
    float evel = 0;
    float evelT = 0.05f;
    Engine::Vec3 offset{0, 0, 0};
    float offsetT = 0.05f;

    static CameraViewPortSettingSo FromDocument(const Engine::DocumentNode& fields);
};

using CameraView = std::shared_ptr<CameraViewPortSettingSo>;

struct GameSettingSo {
    bool cPI = false;
    CameraView Camera_Tackoff;
    CameraView Camera_Flying;
    CameraView Camera_Climb;
    CameraView Camera_PlayerMove;
    CameraView Camera_Bank;
    CameraView Camera_Tackoff_CPI;
    CameraView Camera_Flying_CPI;
    CameraView Camera_Climb_CPI;
    CameraView Camera_PlayerMove_CPI;
    CameraView Camera_Bank_CPI;
    bool ActiveDebuggerWindow = false;
    int FixedLevelIndex = -1;
    AntiAddict antiAddict = AntiAddict::AlwaysHide;
    bool OpenBankView = false;

    void TogglCameraSetting() { cPI = !cPI; }
    std::string CPIInfoBox() const;
    bool IsCPI() const { return false; }
    const CameraView& CameraWhenTakeoff() const { return Camera_Tackoff; }
    const CameraView& CameraWhenFlying() const { return Camera_Flying; }
    const CameraView& CameraWhenClimb() const { return Camera_Climb; }
    const CameraView& CameraWhenPlayerMove() const { return Camera_PlayerMove; }

    // Reads the asset's fields; a camera view is given inline or by the asset
    // name of its own settings asset. Unknown enum texts keep the default with
    // a warning.
    static std::shared_ptr<GameSettingSo> FromDocument(const Engine::DocumentNode& fields);
};

class GameSetting final : public Engine::Behaviour {
public:
    ~GameSetting() override;
    // None once the start-up scene's component is gone.
    static GameSetting* Instance() { return s_Instance.Get(); }

    void ReadFields(const Engine::DocumentNode& fields) override;
    void OnCreate() override;

    const std::shared_ptr<GameSettingSo>& Setting() const { return m_Setting; }
    void SetSetting(std::shared_ptr<GameSettingSo> setting) { m_Setting = std::move(setting); }

    bool IsFixLevel() const { return false; }
    int FixedLevel() const { return m_Setting ? m_Setting->FixedLevelIndex : -1; }
    const CameraView& CameraSetting(CameraPort cameraPort) const;

    // The settings asset named "GameSetting" among the built-in assets.
    static std::shared_ptr<GameSettingSo> SettingAsset();

    // Reads a settings asset (".asset" JSON) from the content root; none with a
    // warning when it is missing or broken.
    static std::shared_ptr<GameSettingSo> LoadGameSettingAsset(const std::string& assetName);
    static CameraView LoadCameraViewAsset(const std::string& assetName);

private:
    static inline Engine::Ref<GameSetting> s_Instance;
    std::shared_ptr<GameSettingSo> m_Setting = std::make_shared<GameSettingSo>();
};

}  // namespace ZIDI
