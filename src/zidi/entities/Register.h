#pragma once

namespace ZIDI {

// Names the player's component types for entity templates: "PlayerTriggerVolume".
void RegisterPlayerComponents();

}  // namespace ZIDI
