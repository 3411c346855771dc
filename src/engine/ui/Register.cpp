/*
 * Ties each UI component type to the name it goes by in the component registry.
 */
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

// Documents refer to the types by these strings, so renaming one here leaves existing documents
// asking for a name that this function no longer registers.
void RegisterUIComponents() {
    ComponentTypeRegistry::Register<Canvas>("Canvas");
    ComponentTypeRegistry::Register<CanvasScaler>("CanvasScaler");
    ComponentTypeRegistry::Register<RectTransform>("RectTransform");
    ComponentTypeRegistry::Register<FadeGroup>("FadeGroup");
    ComponentTypeRegistry::Register<Image>("Image");
    ComponentTypeRegistry::Register<TextLabel>("TextLabel");
    ComponentTypeRegistry::Register<Slider>("Slider");
    ComponentTypeRegistry::Register<UIRaycaster>("UIRaycaster");
}

}  // namespace Engine
