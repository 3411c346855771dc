#pragma once
// Finger and key events from the platform's event queue. The mouse's left
// button makes finger -1; touch fingers get the lowest free index from 0 for
// as long as they touch. Positions become drawable pixels, origin lower-left.

#include "engine/input/InputSource.h"

#include <cstdint>
#include <vector>

namespace Engine {

class PlatformInputSource final : public InputSource {
public:
    static constexpr Vec2 kDefaultWindowSize{540.f, 960.f};

    // Takes one SDL_Event; events that are not mouse, touch, key or window
    // events are ignored.
    void HandlePlatformEvent(const void* sdlEvent);

    // The size that normalised touch positions are scaled by, when the event
    // names no window that can be asked. Window resize events update it.
    void SetWindowSize(Vec2 size);
    Vec2 WindowSize() const { return windowSize_; }

    void Collect(const Time& time, std::vector<InputEvent>& out) override;

private:
    struct Touch {
        std::int64_t device = 0;
        std::int64_t id = 0;
        int index = 0;
        Vec2 position;
    };
    void OnMouseButton(bool pressed, int x, int y, std::uint32_t windowId);
    void OnMouseMotion(int x, int y, std::uint32_t windowId);
    void OnTouch(std::uint32_t type, std::int64_t device, std::int64_t id, Vec2 normalised,
                 std::uint32_t windowId);
    void OnKey(int keycode, bool pressed, bool repeat);
    // Lifts every finger: a window that loses focus may never hear the release.
    void LiftAll();
    // Pointer positions arrive in window points; the UI and the cameras work
    // in drawable pixels, which are more on a high-density screen.
    struct WindowExtent {
        Vec2 points;
        Vec2 pixels;
    };
    WindowExtent ExtentOf(std::uint32_t windowId) const;
    Vec2 MouseToPixels(int x, int y, std::uint32_t windowId) const;
    int LowestFreeTouchIndex() const;

    std::vector<InputEvent> queued_;
    std::vector<Touch> touches_;
    Vec2 windowSize_ = kDefaultWindowSize;
    Vec2 mousePosition_;
    bool mouseHeld_ = false;
};

}  // namespace Engine
