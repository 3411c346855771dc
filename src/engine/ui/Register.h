#pragma once

namespace Engine {

// Names the UI component types for scene documents: "Canvas", "CanvasScaler",
// "RectTransform", "FadeGroup", "Image", "TextLabel", "Slider", "UIRaycaster".
void RegisterUIComponents();

}  // namespace Engine
