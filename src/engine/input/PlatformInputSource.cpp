/*
 * Turns SDL events into the engine's finger and key events. HandlePlatformEvent passes each kind
 * of SDL event to its handler, which converts positions and appends to queued_; Collect hands the
 * queue on in arrival order and empties it. Between events, mouseHeld_ and touches_ remember which
 * fingers are down, so a second press or an unmatched release starts or ends nothing. LiftAll uses
 * the same state to end the fingers still held when focus is lost or the app leaves the
 * foreground.
 */
#include "engine/input/PlatformInputSource.h"

#include "engine/core/Log.h"
#include "engine/input/Finger.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace Engine {
namespace {

// The three ranges count on Key listing letters, digits and function keys without gaps and in
// SDL's order: SDLK_c lies 2 past SDLK_a, so it gives Key::A + 2, which is Key::C. Reordering the
// enum would map keys wrongly with no compile error.
Key KeyFromKeycode(SDL_Keycode code) {
    if (code >= SDLK_a && code <= SDLK_z)
        return static_cast<Key>(static_cast<int>(Key::A) + (code - SDLK_a));
    if (code >= SDLK_0 && code <= SDLK_9)
        return static_cast<Key>(static_cast<int>(Key::Digit0) + (code - SDLK_0));
    if (code >= SDLK_F1 && code <= SDLK_F12)
        return static_cast<Key>(static_cast<int>(Key::F1) + (code - SDLK_F1));
    switch (code) {
        case SDLK_ESCAPE:
            return Key::Escape;
        case SDLK_SPACE:
            return Key::Space;
        case SDLK_LEFT:
            return Key::Left;
        case SDLK_RIGHT:
            return Key::Right;
        case SDLK_UP:
            return Key::Up;
        case SDLK_DOWN:
            return Key::Down;
        default:
            return Key::None;
    }
}

// The finite test is needed besides the sign test, as infinity is greater than 0. Zero is refused
// because MouseToPixels divides by the size in points.
bool IsUsableSize(Vec2 size) {
    return std::isfinite(size.x) && std::isfinite(size.y) && size.x > 0 && size.y > 0;
}

}  // namespace

// The cast is unchecked, so the pointer must be null or point to a real SDL_Event.
void PlatformInputSource::HandlePlatformEvent(const void* sdlEvent) {
    if (sdlEvent == nullptr)
        return;
    const SDL_Event& e = *static_cast<const SDL_Event*>(sdlEvent);
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // Touches that SDL also reports as mouse clicks arrive as fingers.
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                OnMouseButton(e.type == SDL_MOUSEBUTTONDOWN, e.button.x, e.button.y,
                              e.button.windowID);
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which != SDL_TOUCH_MOUSEID)
                OnMouseMotion(e.motion.x, e.motion.y, e.motion.windowID);
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            // Mouse clicks that SDL also reports as touches are the mouse's finger.
            if (e.tfinger.touchId != SDL_MOUSE_TOUCHID)
                OnTouch(e.type, e.tfinger.touchId, e.tfinger.fingerId, {e.tfinger.x, e.tfinger.y},
                        e.tfinger.windowID);
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            OnKey(e.key.keysym.sym, e.type == SDL_KEYDOWN, e.key.repeat != 0);
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                SetWindowSize(
                    {static_cast<float>(e.window.data1), static_cast<float>(e.window.data2)});
            else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
                LiftAll();
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            LiftAll();
            break;
        default:
            break;
    }
}

void PlatformInputSource::SetWindowSize(Vec2 size) {
    // A refused size leaves the former one in place. ExtentOf falls back on windowSize_, so it has
    // to stay finite and above zero.
    if (!IsUsableSize(size)) {
        Log::Warning("Ignoring window size " + std::to_string(size.x) + " x " +
                     std::to_string(size.y) + " for input.");
        return;
    }
    windowSize_ = size;
}

void PlatformInputSource::Collect(const Time& /*time*/, std::vector<InputEvent>& out) {
    // Appends, so events already in `out` keep their place ahead of these.
    out.insert(out.end(), queued_.begin(), queued_.end());
    queued_.clear();
}

PlatformInputSource::WindowExtent PlatformInputSource::ExtentOf(std::uint32_t windowId) const {
    // SDL gives null for an id whose window is gone. The fallback uses one size for both points
    // and pixels, which makes the mouse scale 1.
    SDL_Window* window = windowId != 0 ? SDL_GetWindowFromID(windowId) : nullptr;
    if (window == nullptr)
        return {windowSize_, windowSize_};
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(window, &width, &height);
    const Vec2 points{static_cast<float>(width), static_cast<float>(height)};
    if (!IsUsableSize(points))
        return {windowSize_, windowSize_};
    SDL_GetWindowSizeInPixels(window, &width, &height);
    const Vec2 pixels{static_cast<float>(width), static_cast<float>(height)};
    // Without a usable pixel size the points stand in for it, again a scale of 1.
    return {points, IsUsableSize(pixels) ? pixels : points};
}

Vec2 PlatformInputSource::MouseToPixels(int x, int y, std::uint32_t windowId) const {
    const WindowExtent extent = ExtentOf(windowId);
    // On a window of 400 x 800 points and 800 x 1600 pixels both scales are 2. A click at (100,
    // 200) from the top left becomes (200, 1600 - 400) = (200, 1200) from the lower left.
    const float scaleX = extent.pixels.x / extent.points.x;
    const float scaleY = extent.pixels.y / extent.points.y;
    return {static_cast<float>(x) * scaleX, extent.pixels.y - static_cast<float>(y) * scaleY};
}

void PlatformInputSource::OnMouseButton(bool pressed, int x, int y, std::uint32_t windowId) {
    // Stored before the early return, so a later lift by LiftAll uses the newest place even when
    // this event changes nothing.
    mousePosition_ = MouseToPixels(x, y, windowId);
    if (pressed == mouseHeld_)
        return;
    mouseHeld_ = pressed;
    queued_.push_back(pressed ? InputEvent::FingerDown(Finger::kMouseIndex, mousePosition_)
                              : InputEvent::FingerUp(Finger::kMouseIndex, mousePosition_));
}

void PlatformInputSource::OnMouseMotion(int x, int y, std::uint32_t windowId) {
    mousePosition_ = MouseToPixels(x, y, windowId);
    // A mouse that only hovers is no finger.
    if (mouseHeld_)
        queued_.push_back(InputEvent::FingerMove(Finger::kMouseIndex, mousePosition_));
}

void PlatformInputSource::OnTouch(std::uint32_t type, std::int64_t device, std::int64_t id,
                                  Vec2 normalised, std::uint32_t windowId) {
    const Vec2 size = ExtentOf(windowId).pixels;
    // SDL gives touches as fractions of the window with y downwards: y = 0.25 on a height of 1600
    // becomes 0.75 * 1600 = 1200.
    const Vec2 position{normalised.x * size.x, (1.f - normalised.y) * size.y};
    // Device and finger id must both match, so equal ids from two touch devices remain two
    // fingers.
    auto touch = std::find_if(touches_.begin(), touches_.end(),
                              [&](const Touch& t) { return t.device == device && t.id == id; });
    // A second down for a finger already followed skips this branch and ends up as a move at the
    // bottom, keeping its index.
    if (type == SDL_FINGERDOWN && touch == touches_.end()) {
        const int index = LowestFreeTouchIndex();
        touches_.push_back({device, id, index, position});
        queued_.push_back(InputEvent::FingerDown(index, position));
        return;
    }
    // Motion or release of a finger that never went down (it touched before
    // the window was ours) is nothing to follow.
    if (touch == touches_.end())
        return;
    touch->position = position;
    if (type == SDL_FINGERUP) {
        // Queued before the erase, which invalidates `touch` and frees its index for the next
        // finger.
        queued_.push_back(InputEvent::FingerUp(touch->index, position));
        touches_.erase(touch);
        return;
    }
    queued_.push_back(InputEvent::FingerMove(touch->index, position));
}

void PlatformInputSource::OnKey(int keycode, bool pressed, bool repeat) {
    const Key key = KeyFromKeycode(keycode);
    // Repeats are dropped, so a key held down makes one press however long it is held.
    if (key == Key::None || repeat)
        return;
    queued_.push_back(pressed ? InputEvent::KeyPress(key) : InputEvent::KeyRelease(key));
}

void PlatformInputSource::LiftAll() {
    // Clearing the held state also settles late events: a mouse release that still arrives equals
    // mouseHeld_ and is ignored, and a late touch release finds no entry in touches_.
    if (mouseHeld_) {
        mouseHeld_ = false;
        queued_.push_back(InputEvent::FingerUp(Finger::kMouseIndex, mousePosition_));
    }
    for (const Touch& touch : touches_)
        queued_.push_back(InputEvent::FingerUp(touch.index, touch.position));
    touches_.clear();
}

// With fingers 0, 1 and 2 down, lifting 1 gives the next touch index 1 again, while 0 and 2 keep
// theirs.
int PlatformInputSource::LowestFreeTouchIndex() const {
    int index = 0;
    while (std::any_of(touches_.begin(), touches_.end(),
                       [&](const Touch& t) { return t.index == index; }))
        ++index;
    return index;
}

}  // namespace Engine
