/*
 * Turns the input system's fingers into pointer events for the behaviours under them. Run takes
 * the fingers one by one: the UI snapshot is raycast at the finger's position, and the hit object
 * or its nearest parent with a live handler becomes the target. Process compares that target with
 * what the pointer hovered and pressed before, and sends enter, exit, down, up and click
 * accordingly. Raycasts within a frame share one snapshot, and a pointer's state lasts until its
 * finger lifts or is no longer reported.
 */
#include "engine/ui/UIEventSystem.h"

#include "engine/input/InputSystem.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/PointerEvents.h"

#include <algorithm>

namespace Engine {
namespace {

using PointerHook = void (PointerHandler::*)(const PointerEventData&);

bool HasLiveHandler(const GameObject& object) {
    for (const auto& c : object.Components()) {
        const auto* behaviour = ComponentCast<Behaviour>(c.get());
        // Disabled or dying handlers do not count, so an object that has no others is passed over
        // and its parents are tried.
        if (behaviour != nullptr && !behaviour->IsDestroying() && behaviour->IsActiveAndEnabled() &&
            IsComponentOfType<PointerHandler>(*behaviour))
            return true;
    }
    return false;
}

GameObject* NearestHandlerObject(const GameObject& hit) {
    for (const Transform* t = &hit.GetTransform(); t != nullptr; t = t->Parent()) {
        GameObject& object = t->GetGameObject();
        if (HasLiveHandler(object))
            return &object;
    }
    return nullptr;
}

// Tells every live handler on the object; a handler may destroy or disable
// the others, so each is checked again just before it hears.
void Send(GameObject& object, PointerHook hook, const PointerEventData& data) {
    // The handlers are collected before any is called, since a call may change the object's
    // components while they are being walked.
    std::vector<Ref<Behaviour>> handlers;
    for (const auto& c : object.Components()) {
        if (auto* behaviour = ComponentCast<Behaviour>(c.get());
            behaviour != nullptr && IsComponentOfType<PointerHandler>(*behaviour))
            handlers.emplace_back(behaviour);
    }
    for (const Ref<Behaviour>& ref : handlers) {
        Behaviour* behaviour = ref.Get();
        if (behaviour == nullptr || behaviour->IsDestroying() || !behaviour->IsActiveAndEnabled())
            continue;
        (ComponentCast<PointerHandler>(behaviour)->*hook)(data);
    }
}

// The click count stays 0 here; Process sets it just before it sends a click.
PointerEventData EventDataOf(const Finger& finger) {
    PointerEventData data;
    data.pointerId = finger.Index();
    data.button = PointerButton::Left;
    data.position = finger.ScreenPosition();
    data.pressPosition = finger.StartScreenPosition();
    data.delta = finger.ScreenDelta();
    return data;
}

}  // namespace

UIEventSystem& UIEventSystem::GetOrCreate() {
    World& world = World::Get();
    return world.GetOrCreateSystem<UIEventSystem>(world);
}

void UIEventSystem::CreateAtEndOfFrameIfMissing(World& world) {
    if (world.FindSystem<UIEventSystem>() != nullptr)
        return;
    // Asking again at the end of the frame means that several requests in one frame still end in a
    // single system.
    world.AtEndOfFrame([&world] { world.GetOrCreateSystem<UIEventSystem>(world); });
}

UIEventSystem::UIEventSystem(World& world) : world_(world) {
    // Made first so that the fingers are this frame's when pointer events go out.
    InputSystem& input = world.GetOrCreateSystem<InputSystem>(world);
    // Looked up on each question: the systems go with the world in no set order.
    input.SetOverGuiQuery([&world](Vec2 point) {
        UIEventSystem* system = world.FindSystem<UIEventSystem>();
        return system != nullptr && system->IsPointerOverGui(point);
    });
}

const UISnapshot& UIEventSystem::Snapshot() {
    const std::int64_t frame = world_.GetTime().frameCount;
    // The first question in a frame fixes the picture: UI changes made after it are seen by
    // raycasts from the next frame on.
    if (snapshotFrame_ != frame) {
        snapshot_.Retake(world_);
        snapshotFrame_ = frame;
    }
    return snapshot_;
}

const UIGraphicEntry* UIEventSystem::Raycast(Vec2 screenPoint) {
    return Snapshot().RaycastTop(screenPoint);
}

std::vector<const UIGraphicEntry*> UIEventSystem::RaycastAll(Vec2 screenPoint) {
    return Snapshot().RaycastAll(screenPoint);
}

bool UIEventSystem::IsPointerOverGui(Vec2 screenPoint) {
    return Raycast(screenPoint) != nullptr;
}

GameObject* UIEventSystem::HandlerObjectAt(Vec2 screenPoint) {
    const UIGraphicEntry* hit = Raycast(screenPoint);
    return hit != nullptr ? NearestHandlerObject(*hit->object) : nullptr;
}

void UIEventSystem::Run(FramePhase /*phase*/, float /*seconds*/) {
    const InputSystem* input = world_.FindSystem<InputSystem>();
    if (input == nullptr)
        return;
    // Process marks the pointers that are still reported, and whatever stays unmarked is dropped
    // at the end.
    for (PointerState& state : pointers_)
        state.seen = false;
    for (const Finger& finger : input->Fingers())
        Process(finger);
    ForgetLostPointers();
}

UIEventSystem::PointerState& UIEventSystem::StateFor(int pointerId) {
    const auto it = std::find_if(pointers_.begin(), pointers_.end(),
                                 [&](const PointerState& s) { return s.pointerId == pointerId; });
    if (it != pointers_.end())
        return *it;
    // Growing the vector may move the states, so an earlier reference must not be used after a new
    // pointer is added.
    PointerState& added = pointers_.emplace_back();
    added.pointerId = pointerId;
    return added;
}

// A tap that stays on one object sends enter, down, up, click and exit, in that order.
void UIEventSystem::Process(const Finger& finger) {
    PointerEventData data = EventDataOf(finger);
    GameObject* target = HandlerObjectAt(finger.ScreenPosition());
    // Only this function adds states, so the reference outlives the calls out.
    PointerState& state = StateFor(finger.Index());
    state.seen = true;
    // A new press forgets any object still held from an earlier one, so that object cannot receive
    // this press's up.
    if (finger.WentDownThisFrame())
        state.pressed = nullptr;
    // Hover moves first, so that an object hears enter before down.
    MoveHover(state, target, data);
    if (finger.WentDownThisFrame() && target != nullptr) {
        state.pressed = target;
        Send(*target, &PointerHandler::OnPointerDown, data);
    }
    // This is tested after the press and not instead of it, so a finger that goes down and up
    // within one frame still gets both events.
    if (!finger.WentUpThisFrame())
        return;
    // The up goes to the object that was pressed, wherever the finger lifts. If that object is
    // gone the reference is null, and neither up nor click is sent.
    if (GameObject* pressed = state.pressed.Get()) {
        state.pressed = nullptr;
        Send(*pressed, &PointerHandler::OnPointerUp, data);
        // A click needs the finger to come up on the object it went down on.
        if (pressed == target) {
            data.clickCount = 1;
            Send(*pressed, &PointerHandler::OnPointerClick, data);
        }
    }
    // A lifted finger hovers nothing.
    MoveHover(state, nullptr, data);
    // Unmarking the state lets this same Run drop it, so a later touch with the same index starts
    // afresh.
    state.seen = false;
}

void UIEventSystem::MoveHover(PointerState& state, GameObject* target,
                              const PointerEventData& data) {
    // A hovered object that is gone reads as null, so no exit is sent for it.
    GameObject* previous = state.hovered.Get();
    if (previous == target)
        return;
    // Recorded before the handlers run, so the state already names the new object while they do.
    state.hovered = target;
    if (previous != nullptr)
        Send(*previous, &PointerHandler::OnPointerExit, data);
    if (target != nullptr)
        Send(*target, &PointerHandler::OnPointerEnter, data);
}

void UIEventSystem::ForgetLostPointers() {
    std::erase_if(pointers_, [](const PointerState& s) { return !s.seen; });
}

}  // namespace Engine
