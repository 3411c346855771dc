#pragma once
// Pointer events for the UI. Each input phase it takes the frame's fingers
// (the mouse among them), raycasts the UI under each and tells the pointer
// handlers: enter and exit as a finger comes onto or leaves a handler's
// object, down where it goes down, up to the object it went down on, and
// click when it also comes up on that object. The handler that hears is the
// nearest object, from the hit graphic upwards, with an active behaviour that
// derives from PointerHandler. It also answers the input system's question
// whether a screen point is over the UI.
//
// One exists per world: the first UIRaycaster asks for it, or code calls
// Get(). It runs after the input system in the input phase.

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/scene/World.h"
#include "engine/ui/UISnapshot.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace Engine {

class GameObject;
class Finger;
struct PointerEventData;

class UIEventSystem final : public WorldSystem {
public:
    // The current world's, made (after its input system) on first use.
    static UIEventSystem& GetOrCreate();
    // Makes the world's system unless it has one. Made at the end of the
    // frame, since the world may be walking its systems right now.
    static void CreateAtEndOfFrameIfMissing(World& world);

    explicit UIEventSystem(World& world);

    // The topmost raycastable graphic under a screen point, or none.
    const UIGraphicEntry* Raycast(Vec2 screenPoint);
    std::vector<const UIGraphicEntry*> RaycastAll(Vec2 screenPoint);
    bool IsPointerOverGui(Vec2 screenPoint);
    // The object whose pointer handlers hear a pointer at that point, or none.
    GameObject* HandlerObjectAt(Vec2 screenPoint);
    // The UI laid out once per frame, on first need; Invalidate makes the next
    // question lay it out again (after changing the UI within a frame).
    const UISnapshot& Snapshot();
    void Invalidate() { snapshotFrame_.reset(); }

    // After the input system, on the fingers of this frame.
    static constexpr FrameSlot kFrameSlots[] = {FrameOrder::kUIPointers};
    std::span<const FrameSlot> FrameSlots() const override { return kFrameSlots; }
    void Run(FramePhase phase, float seconds) override;

private:
    struct PointerState {
        int pointerId = 0;
        Ref<GameObject> hovered;
        Ref<GameObject> pressed;
        bool seen = false;
    };

    void Process(const Finger& finger);
    PointerState& StateFor(int pointerId);
    void MoveHover(PointerState& state, GameObject* target, const PointerEventData& data);
    void ForgetLostPointers();

    World& world_;
    UISnapshot snapshot_;
    std::optional<std::int64_t> snapshotFrame_;
    std::vector<PointerState> pointers_;
};

}  // namespace Engine
