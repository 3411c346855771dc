#pragma once

namespace ZIDI {

// Registers the game form and the HUD item types for scene and template
// documents ("GameForm", "BagHudItem", "DimondHUDComponent", "DiamondHudItem").
void RegisterFormComponents();

}  // namespace ZIDI
