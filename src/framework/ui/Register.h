#pragma once

namespace Framework {

// Names the UI-form and entity managers for scene documents: "UIComponent"
// and "EntityComponent".
void RegisterUIFrameworkComponents();

}  // namespace Framework
