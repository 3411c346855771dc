/*
 * Finds the scene's main light, reads a light's fields from its document node and, on enabling,
 * passes its ambient colour to RenderSettings.
 */
#include "engine/render/Light.h"

#include "engine/render/RenderSettings.h"
#include "engine/scene/Document.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/World.h"

namespace Engine {

Light* Light::Main() {
    World* world = World::Find();
    if (world == nullptr)
        return nullptr;
    for (Light* light : world->Scenes().FindObjectsOfType<Light>(false))
        if (light->IsActiveAndEnabled())
            return light;
    return nullptr;
}

Vec3 Light::Direction() const {
    return GetTransform().Forward();
}

void Light::ReadFields(const DocumentNode& fields) {
    color_ = fields.GetColor("color", color_);
    // Goes through the setter so that a negative intensity in the document becomes 0.
    SetIntensity(fields.GetFloat("intensity", intensity_));
    // Only stored here; OnEnable applies it. Without the field ambientColor_ stays as it was, and
    // while it is empty enabling the light leaves the scene's ambient light alone.
    if (fields.Has("ambientColor"))
        ambientColor_ = fields.GetColor("ambientColor", RenderSettings::AmbientLight());
}

void Light::OnEnable() {
    if (ambientColor_)
        RenderSettings::SetAmbientLight(*ambientColor_);
}

}  // namespace Engine
