#pragma once
// One finger on the screen as the frame sees it. Touch fingers carry an index
// from 0 (the lowest one free when the finger went down); the mouse is the
// finger of index -1 while its left button is held. Positions are window
// pixels with the origin at the lower-left corner and y up, like the UI.

#include "engine/core/Math.h"

namespace Engine {

class Finger {
public:
    static constexpr int kMouseIndex = -1;
    // A finger lifted within this long, having moved no further than
    // kTapPixels from where it went down, was a tap.
    static constexpr float kTapSeconds = 0.25f;
    static constexpr float kTapPixels = 20.f;

    int Index() const { return index_; }
    bool IsMouse() const { return index_ == kMouseIndex; }

    Vec2 ScreenPosition() const { return position_; }
    // Where the finger was at the previous input phase (or where it went down).
    Vec2 LastScreenPosition() const { return lastPosition_; }
    Vec2 StartScreenPosition() const { return startPosition_; }
    // How far it moved since the previous input phase.
    Vec2 ScreenDelta() const { return position_ - lastPosition_; }

    bool WentDownThisFrame() const { return wentDown_; }
    bool WentUpThisFrame() const { return wentUp_; }
    // Touching the screen now: down and not yet lifted.
    bool IsHeld() const { return !wentUp_; }
    // Game seconds since it went down.
    float Age() const { return age_; }
    // Whether it is over a UI element now, and whether it was when it went down.
    bool IsOverGui() const { return overGui_; }
    bool StartedOverGui() const { return startedOverGui_; }
    // True in the frame it was lifted, when the touch was short and still.
    bool IsTap() const { return wentUp_ && age_ <= kTapSeconds && farthestTravel_ <= kTapPixels; }

private:
    friend class InputSystem;

    int index_ = 0;
    Vec2 position_;
    Vec2 lastPosition_;
    Vec2 startPosition_;
    float age_ = 0;
    float farthestTravel_ = 0;
    bool wentDown_ = false;
    bool wentUp_ = false;
    bool overGui_ = false;
    bool startedOverGui_ = false;
};

}  // namespace Engine
