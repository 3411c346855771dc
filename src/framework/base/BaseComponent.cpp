/*
 * Loads the base service's settings from a document node, passing each current value as the
 * fallback for its field.
 */
#include "framework/base/BaseComponent.h"

#include "engine/scene/Document.h"
#include "engine/scene/World.h"

namespace Framework {

void BaseComponent::ReadFields(const Engine::DocumentNode& fields) {
    editorResourceMode_ = fields.GetBool("editorResourceMode", editorResourceMode_);
    SetFrameRate(fields.GetInt("frameRate", frameRate_));
    SetGameSpeed(fields.GetFloat("gameSpeed", gameSpeed_));
    jsonHelperTypeName_ = fields.GetString("jsonHelperTypeName", jsonHelperTypeName_);
}

// A negative speed becomes 0, so -2 is stored as 0; without a world it is stored but not applied.
void BaseComponent::SetGameSpeed(float speed) {
    gameSpeed_ = speed < 0 ? 0 : speed;
    if (Engine::World* world = Engine::World::Find())
        world->GetTime().timeScale = gameSpeed_;
}

}  // namespace Framework
