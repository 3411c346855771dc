#pragma once

namespace Framework {

// Names the data-table and localization stores for scene documents:
// "DataTableComponent", "LocalizationComponent".
void RegisterDataComponents();

}  // namespace Framework
