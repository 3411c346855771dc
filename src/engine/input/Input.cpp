#include "engine/input/Input.h"

#include "engine/input/InputSystem.h"

namespace Engine {

std::span<const Finger> Input::Fingers() {
    return InputSystem::Get().Fingers();
}
const Finger* Input::FindFinger(int index) {
    return InputSystem::Get().FindFinger(index);
}

bool Input::GetKeyDown(Key key) {
    return InputSystem::Get().GetKeyDown(key);
}
bool Input::GetKey(Key key) {
    return InputSystem::Get().GetKey(key);
}
bool Input::GetKeyUp(Key key) {
    return InputSystem::Get().GetKeyUp(key);
}

FingerEvent& Input::OnFingerDown() {
    return InputSystem::Get().OnFingerDown();
}
FingerEvent& Input::OnFingerUpdate() {
    return InputSystem::Get().OnFingerUpdate();
}
FingerEvent& Input::OnFingerUp() {
    return InputSystem::Get().OnFingerUp();
}

bool Input::IsPointOverGui(Vec2 screenPoint) {
    return InputSystem::Get().IsPointOverGui(screenPoint);
}

}  // namespace Engine
