#include "engine/ui/Register.h"

#include "engine/scene/ComponentRegistry.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/UIRaycaster.h"

namespace Engine {

void RegisterUIComponents() {
    ComponentRegistry::Register<Canvas>("Canvas");
    ComponentRegistry::Register<CanvasScaler>("CanvasScaler");
    ComponentRegistry::Register<RectTransform>("RectTransform");
    ComponentRegistry::Register<FadeGroup>("FadeGroup");
    ComponentRegistry::Register<Image>("Image");
    ComponentRegistry::Register<TextLabel>("TextLabel");
    ComponentRegistry::Register<Slider>("Slider");
    ComponentRegistry::Register<UIRaycaster>("UIRaycaster");
}

}  // namespace Engine
