#pragma once
// The game's view of input: the current world's fingers, keys and finger
// handlers (see InputSystem.h for when each is told).

#include "engine/input/Finger.h"
#include "engine/input/FingerEvent.h"
#include "engine/input/Key.h"

#include <span>

namespace Engine {

class Input {
public:
    static std::span<const Finger> Fingers();
    static const Finger* FindFinger(int index);

    static bool GetKeyDown(Key key);
    static bool GetKey(Key key);
    static bool GetKeyUp(Key key);

    static FingerEvent& OnFingerDown();
    static FingerEvent& OnFingerUpdate();
    static FingerEvent& OnFingerUp();

    static bool IsPointOverGui(Vec2 screenPoint);
};

}  // namespace Engine
