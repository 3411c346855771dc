#pragma once

namespace Framework {

// Names the data-table, configuration and localization stores for scene
// documents: "DataTableComponent", "ConfigComponent", "LocalizationComponent".
void RegisterDataComponents();

}  // namespace Framework
