#pragma once
// The input phase of the frame: takes the events of every source, turns them
// into the frame's fingers and keys, and then tells the finger handlers. One
// exists per world, made on first use; Input.h is the game's way to it.

#include "engine/input/Finger.h"
#include "engine/input/FingerEvent.h"
#include "engine/input/InputEvent.h"
#include "engine/input/Key.h"
#include "engine/input/PlatformInputSource.h"
#include "engine/scene/World.h"

#include <bitset>
#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace Engine {

class InputRecorder;
class InputSource;

class InputSystem final : public WorldSystem {
public:
    // The current world's, made and added to the world on first use; it goes
    // with the world.
    static InputSystem& GetOrCreate();

    explicit InputSystem(World& world);
    ~InputSystem() override;
    InputSystem(const InputSystem&) = delete;
    InputSystem& operator=(const InputSystem&) = delete;

    // Sources: the platform's events always; scripts and bots as added.
    PlatformInputSource& Platform() { return platform_; }
    void HandlePlatformEvent(const void* sdlEvent) { platform_.HandlePlatformEvent(sdlEvent); }
    void AddSource(std::shared_ptr<InputSource> source);
    void RemoveSource(const InputSource& source);
    // Every event taken from now on is written to it; none stops recording.
    void SetRecorder(std::shared_ptr<InputRecorder> recorder);

    // The UI answers whether a screen point is over one of its elements.
    void SetOverGuiQuery(std::function<bool(Vec2)> query);
    bool IsPointOverGui(Vec2 screenPoint) const;

    // The frame's fingers in the order they went down, with those lifted this
    // frame (until the next input phase).
    std::span<const Finger> Fingers() const { return fingers_; }
    const Finger* FindFinger(int index) const;

    // Pressed in this frame / held now or pressed this frame / released this frame.
    bool GetKeyDown(Key key) const;
    bool GetKey(Key key) const;
    bool GetKeyUp(Key key) const;

    // Told in the input phase: first every finger that went down, then every
    // finger touching during the frame (lifted ones included, so that their
    // last move counts), then every finger lifted.
    FingerEvent& OnFingerDown() { return onFingerDown_; }
    FingerEvent& OnFingerUpdate() { return onFingerUpdate_; }
    FingerEvent& OnFingerUp() { return onFingerUp_; }

    static constexpr FrameSlot kFrameSlots[] = {FrameOrder::kInput};
    std::span<const FrameSlot> FrameSlots() const override { return kFrameSlots; }
    // Takes the due events and tells the finger handlers.
    void Run(FramePhase phase, float seconds) override;

private:
    enum class Outcome { Taken, NextFrame };

    void StartFrame(float deltaSeconds);
    void CollectEvents();
    // Takes queued events in order until one belongs to the next frame.
    std::vector<InputEvent> TakeDueEvents();
    Outcome Apply(const InputEvent& event);
    Outcome ApplyFinger(const InputEvent& event);
    Outcome ApplyKey(const InputEvent& event);
    void RefreshOverGui();
    void Deliver();
    Finger* FindMutableFinger(int index);

    World& world_;
    PlatformInputSource platform_;
    std::vector<std::shared_ptr<InputSource>> sources_;
    std::shared_ptr<InputRecorder> recorder_;
    std::function<bool(Vec2)> overGuiQuery_;
    std::vector<InputEvent> queued_;
    std::vector<Finger> fingers_;
    std::bitset<kKeyCount> keysHeld_;
    std::bitset<kKeyCount> keysDown_;
    std::bitset<kKeyCount> keysUp_;
    FingerEvent onFingerDown_;
    FingerEvent onFingerUpdate_;
    FingerEvent onFingerUp_;
};

}  // namespace Engine
