/*
 * Prepares a loaded level scene by switching its root objects on and adding behaviours to the
 * objects it finds by name, tag or group. Read drives the whole pass and stores the scene path
 * that later lookups are resolved against, so InitTheme and OpenBankDoor belong after it. The
 * scene-wide search sees active objects only, which is why activation comes before the lookups.
 * The camera rig and the theme list are replaced by each successful read, and a level part that is
 * absent is skipped without stopping the rest.
 */
#include "zidi/game/LevelReader.h"

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/tween/Tweens.h"
#include "framework/core/Log.h"
#include "zidi/core/Utils.h"
#include "zidi/game/CameraFollower.h"
#include "zidi/npc/LevelObjects.h"

#include <functional>
#include <vector>

namespace ZIDI {

namespace {

constexpr float kBankDoorSeconds = 0.5f;

// Depth-first in child order over the active objects below `object`.
Engine::GameObject* FindActive(Engine::GameObject& object,
                               const std::function<bool(const Engine::GameObject&)>& match) {
    // An inactive object hides its whole subtree from the search, even children that are switched
    // on themselves.
    if (!object.ActiveInHierarchy())
        return nullptr;
    if (match(object))
        return &object;
    for (Engine::Transform* child : object.GetTransform().Children()) {
        if (Engine::GameObject* found = FindActive(child->GetGameObject(), match))
            return found;
    }
    return nullptr;
}

// Roots are tried in order and the first match wins, so of two objects with the same name the one
// under the earlier root is returned.
Engine::GameObject* FindInScene(const Engine::Scene& scene,
                                const std::function<bool(const Engine::GameObject&)>& match) {
    for (Engine::GameObject* root : scene.RootObjects()) {
        if (Engine::GameObject* found = FindActive(*root, match))
            return found;
    }
    return nullptr;
}

void TurnDoor(Engine::Transform* door, Engine::Vec3 goalEuler) {
    if (door == nullptr)
        return;
    // A second opening restarts from where the door stands instead of
    // fighting a running tween.
    Engine::Tweens::Kill(*door);
    Engine::Tweens::LocalRotateTo(*door, goalEuler, kBankDoorSeconds, Engine::RotateMode::Fastest);
}

}  // namespace

void LevelReader::SetCameraFollower(ZIDI::CameraFollower* follower) {
    m_CameraFollower = follower;
}

// Looks the scene up by path on each call instead of keeping a pointer, which could dangle once
// the scene is unloaded. Null until a read has stored a path.
Engine::Scene* LevelReader::ReadScene() const {
    return m_ScenePath.empty() ? nullptr
                               : Engine::World::Get().Scenes().FindSceneByPath(m_ScenePath);
}

// Lookups stay inside the scene being read: the next level may already be
// loaded beside it (a preload), and its objects must not get this level's
// behaviours.
Engine::GameObject* LevelReader::FindInReadScene(const std::string& name) const {
    const Engine::Scene* scene = ReadScene();
    // With no read scene to search, the lookup widens to the scene manager's own search by name.
    if (scene == nullptr)
        return Engine::World::Get().Scenes().FindObjectByName(name);
    return FindInScene(*scene, [&name](const Engine::GameObject& o) { return o.Name() == name; });
}

// `name` below `parent`; without the parent, `name` anywhere in the scene.
Engine::Transform* LevelReader::FindUnder(const std::string& parent,
                                          const std::string& name) const {
    // The fallback depends on the parent alone: if the parent exists but has no such child, the
    // rest of the scene is not searched.
    if (Engine::GameObject* parentObject = FindInReadScene(parent))
        return Utils::FindSceneTransform(name, parentObject);
    Engine::GameObject* object = FindInReadScene(name);
    return object != nullptr ? &object->GetTransform() : nullptr;
}

void LevelReader::Read(const std::string& scenePath) {
    // This check precedes every change, so a failed read leaves the previous path, rig and theme
    // list in place.
    Engine::Scene* scene = Engine::World::Get().Scenes().FindSceneByPath(scenePath);
    if (scene == nullptr) {
        Framework::Log::Warning("Level scene '{0}' is not loaded.", scenePath);
        return;
    }
    // Has to be set before the attach steps, because FindInReadScene would otherwise search the
    // previously read scene.
    m_ScenePath = scenePath;
    // Roots left inactive would be invisible to FindActive, and none of the behaviours below would
    // find their objects.
    for (Engine::GameObject* root : scene->RootObjects())
        root->SetActive(true);
    // The engine finds its main camera afresh on every use, so the newly
    // active rig's camera needs no refresh here.
    AttachCameraFollower(*scene);
    Engine::GameObject* themes = FindInReadScene("ThemeList");
    m_ThemeList = themes != nullptr ? &themes->GetTransform() : nullptr;
    AttachEndLine();
    AttachObstacles();
    AttachNpcs();
    AttachVehicles();
}

void LevelReader::AttachCameraFollower(Engine::Scene& scene) {
    Engine::GameObject* rig = FindInScene(
        scene, [](const Engine::GameObject& o) { return o.CompareTag(kCameraFollowerTag); });
    if (rig == nullptr) {
        // Dropping the old reference keeps callers from steering the previous level's rig.
        m_CameraFollower.Reset();
        Framework::Log::Warning("Level scene '{0}' has no object tagged '{1}'.", scene.Path(),
                                kCameraFollowerTag);
        return;
    }
    // Reuses a follower already on the rig, so reading the scene again does not stack a second
    // one.
    m_CameraFollower = &rig->GetOrAddComponent<ZIDI::CameraFollower>();
}

void LevelReader::AttachEndLine() {
    if (Engine::Transform* endLine = FindUnder("END", "EndLine"))
        endLine->GetGameObject().AddComponent<SceneEndLine>();
}

template <class T>
void LevelReader::AttachToGroup(Engine::Transform* group) {
    // A null group means the level has no objects of that kind, so callers can pass a lookup's
    // result straight in.
    if (group != nullptr)
        Utils::AddComponetToChildren<T>(*group);
}

void LevelReader::AttachObstacles() {
    AttachToGroup<SceneRoadblock>(FindUnder("Obstacle", "Roadblock"));
    AttachToGroup<SceneOiltank>(FindUnder("Obstacle", "Oiltank"));
    AttachToGroup<SceneGearwheel>(FindUnder("Obstacle", "Gearwheel"));
    AttachToGroup<SceneAccelerate>(FindUnder("Obstacle", "Accelerate"));
    AttachToGroup<SceneAccelerationRoad>(FindUnder("Obstacle", "AccelerationRoad"));
}

// The NPC behaviour is registered by the NPC module under its document name;
// a game built without it reads the level without NPC behaviours.
void LevelReader::AttachNpcs() {
    Engine::GameObject* group = FindInReadScene("NPC");
    if (group == nullptr)
        return;
    if (!Engine::ComponentTypeRegistry::IsRegistered(kNpcComponentName)) {
        Framework::Log::Warning("No '{0}' component type: NPCs stay idle.", kNpcComponentName);
        return;
    }
    // Iterates over a copy of the child list, so a component that adds or removes children while
    // being attached cannot invalidate the loop.
    const std::vector<Engine::Transform*> children = group->GetTransform().Children();
    for (Engine::Transform* child : children)
        Engine::ComponentTypeRegistry::AddByName(child->GetGameObject(), kNpcComponentName);
}

void LevelReader::AttachVehicles() {
    Engine::GameObject* group = FindInReadScene("Vehicle");
    AttachToGroup<SceneVehicle>(group != nullptr ? &group->GetTransform() : nullptr);
}

void LevelReader::InitTheme(int index) {
    Engine::Transform* themes = m_ThemeList.Get();
    if (themes == nullptr)
        return;
    const std::vector<Engine::Transform*> children = themes->Children();
    // With three themes and index 1 the children are set to off, on, off; the index follows child
    // order.
    for (std::size_t i = 0; i < children.size(); ++i)
        children[i]->GetGameObject().SetActive(static_cast<int>(i) == index);
}

void LevelReader::OpenBankDoor() {
    Engine::GameObject* bank = FindInReadScene("Bank");
    if (bank == nullptr) {
        Framework::Log::Warning("No 'Bank' object: the bank doors stay shut.");
        return;
    }
    const Engine::Transform& bankTransform = bank->GetTransform();
    // The two leaves swing in opposite directions, -90 and 90 degrees about Y. A missing leaf is
    // ignored by TurnDoor, so the other still opens.
    TurnDoor(bankTransform.FindDescendant("BankDoorL1"), {0, -90, 0});
    TurnDoor(bankTransform.FindDescendant("BankDoorR1"), {0, 90, 0});
}

}  // namespace ZIDI
