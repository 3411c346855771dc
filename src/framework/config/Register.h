#pragma once

namespace Framework {

// Names the configuration store for scene documents: "ConfigComponent".
void RegisterConfigComponents();

}  // namespace Framework
