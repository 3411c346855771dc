/*
 * Forwards each static call to the input system of the current world, looked up again every time,
 * so nothing is cached here and a call made after a world change reaches the new world's input.
 * Even a plain query creates the system if the world has none yet.
 */
#include "engine/input/Input.h"

#include "engine/input/InputSystem.h"

namespace Engine {

std::span<const Finger> Input::Fingers() {
    return InputSystem::GetOrCreate().Fingers();
}
const Finger* Input::FindFinger(int index) {
    return InputSystem::GetOrCreate().FindFinger(index);
}

bool Input::GetKeyDown(Key key) {
    return InputSystem::GetOrCreate().GetKeyDown(key);
}
bool Input::GetKey(Key key) {
    return InputSystem::GetOrCreate().GetKey(key);
}
bool Input::GetKeyUp(Key key) {
    return InputSystem::GetOrCreate().GetKeyUp(key);
}

FingerEvent& Input::OnFingerDown() {
    return InputSystem::GetOrCreate().OnFingerDown();
}
FingerEvent& Input::OnFingerUpdate() {
    return InputSystem::GetOrCreate().OnFingerUpdate();
}
FingerEvent& Input::OnFingerUp() {
    return InputSystem::GetOrCreate().OnFingerUp();
}

bool Input::IsPointOverGui(Vec2 screenPoint) {
    return InputSystem::GetOrCreate().IsPointOverGui(screenPoint);
}

}  // namespace Engine
