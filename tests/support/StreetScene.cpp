/*
 * Fills the current world with a fixed street view for drawing tests. Camera, sun and fog come
 * first, then the road, twelve round shapes and a box go through AddMeshObject, which returns the
 * renderer for further material settings. Fog is set in the shared render settings, not on an
 * object.
 */
#include "support/StreetScene.h"

#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/scene/GameObject.h"

namespace Test {

using Engine::Color;
using Engine::GameObject;

void BuildStreetScene() {
    GameObject& cameraObject = GameObject::Create("Main Camera");
    cameraObject.SetTag(Engine::Camera::kMainCameraTag);
    cameraObject.GetTransform().SetPosition({0, 3, -8});
    cameraObject.GetTransform().SetEulerAngles({15, 0, 0});
    cameraObject.AddComponent<Engine::Camera>().SetBackgroundColor({0.5f, 0.7f, 0.9f, 1});
    GameObject& sun = GameObject::Create("Sun");
    sun.GetTransform().SetEulerAngles({50, -30, 0});
    sun.AddComponent<Engine::Light>();
    Engine::RenderSettings::SetFog(true);
    Engine::RenderSettings::SetFogColor({0.6f, 0.7f, 0.8f, 1});
    Engine::RenderSettings::SetFogDensity(0.01f);

    AddMeshObject("plane", {0, 0, 15}, {2, 1, 5}, Color::White())
        .GetMaterial()
        .SetTextureName("Assets/GameMain/Scenes/Level/Textures/AccelerationRoad.png");
    const char* const round[] = {"sphere", "capsule", "cylinder", "cone"};
    for (int i = 0; i < 12; ++i) {
        // The gaps widen with distance: i = 1 stands at z = 0.6, i = 3 at 5.4 and i = 11 at 72.6.
        const float z = static_cast<float>(i * i) * 0.6f;
        // Even shapes go left and odd ones right. Green rises from 0.3 to 0.85 at i = 11, so each
        // shape has its own colour.
        AddMeshObject(round[i % 4], {i % 2 == 0 ? -2.f : 2.f, 1, z}, {1, 1, 1},
                      {0.9f, 0.3f + 0.05f * static_cast<float>(i), 0.2f, 1});
    }
    // The alpha of 0.5 makes this the see-through object.
    AddMeshObject("box", {0, 1, 2}, {1.5f, 1.5f, 1.5f}, {0.2f, 0.4f, 1, 0.5f});
}

Engine::MeshRenderer& AddMeshObject(const char* mesh, Engine::Vec3 position, Engine::Vec3 scale,
                                    Color color) {
    GameObject& object = GameObject::Create(mesh);
    object.GetTransform().SetPosition(position);
    object.GetTransform().SetLocalScale(scale);
    auto& renderer = object.AddComponent<Engine::MeshRenderer>();
    renderer.SetMeshName(mesh);
    renderer.GetMaterial().SetColor(color);
    return renderer;
}

}  // namespace Test
