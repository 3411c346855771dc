#pragma once
// Marks a piece of UI as one that pointers act on: the raycast-target
// graphics on its object and below it can be hit by fingers and the mouse,
// and they count as "over the UI" for the input system. UI without one (a
// splash view, say) is drawn but lets pointers through. The first enabled
// raycaster of a world brings the world's UI event system into being.

#include "engine/scene/Behaviour.h"

namespace Engine {

class UIRaycaster final : public Behaviour {
public:
    void OnEnable() override;
};

}  // namespace Engine
