#pragma once
// Turns a freshly loaded level scene into a playable one: activates it, finds
// the camera rig and the theme list, and attaches the level objects'
// behaviours to the objects it finds by name. It also switches the visual
// theme and opens the bank doors of the first level's opening.

#include "engine/core/Object.h"
#include "zidi/core/SingletonMono.h"

#include <string>

namespace Engine {
class GameObject;
class Scene;
class Transform;
}  // namespace Engine

namespace ZIDI {

class CameraFollower;

class LevelReader final : public SingletonMono<LevelReader> {
public:
    static constexpr const char* kCameraFollowerTag = "CameraFollower";
    static constexpr const char* kNpcComponentName = "SceneNpcComp";

    // Prepares the loaded level scene of that asset path. A path that names no
    // loaded scene is logged and changes nothing.
    void Read(const std::string& scenePath);
    // Only the index-th theme stays active; an index outside the list hides all.
    void InitTheme(int index);
    void OpenBankDoor();
    void Reset() { m_CameraFollower.Reset(); }

    // The current level's camera rig; none before a read and after Reset.
    ZIDI::CameraFollower* CameraFollower() const { return m_CameraFollower.Get(); }
    void SetCameraFollower(ZIDI::CameraFollower* follower);
    Engine::Transform* ThemeList() const { return m_ThemeList.Get(); }

private:
    Engine::Scene* ReadScene() const;
    Engine::GameObject* FindInReadScene(const std::string& name) const;
    Engine::Transform* FindUnder(const std::string& parent, const std::string& name) const;
    void AttachCameraFollower(Engine::Scene& scene);
    void AttachEndLine();
    void AttachObstacles();
    void AttachNpcs();
    void AttachVehicles();
    template <class T>
    void AttachToGroup(Engine::Transform* group);

    Engine::Ref<ZIDI::CameraFollower> m_CameraFollower;
    Engine::Ref<Engine::Transform> m_ThemeList;
    std::string m_ScenePath;
};

}  // namespace ZIDI
