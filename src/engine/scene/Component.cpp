#include "engine/scene/Component.h"

#include "engine/scene/ComponentIndex.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"

namespace Engine {

Component::~Component() {
    if (index_ != nullptr) index_->Remove(*this);
}

Transform& Component::GetTransform() const { return gameObject_->GetTransform(); }

const std::string& Component::Name() const { return gameObject_->Name(); }

void Component::ReadFields(const DocumentNode& /*fields*/) {}

std::string_view Component::TypeName() const { return ComponentRegistry::NameOf(*this); }

}  // namespace Engine
