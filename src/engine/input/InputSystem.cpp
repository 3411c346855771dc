/*
 * Turns queued input events into the fingers and keys of one frame. Each run clears what lasts a
 * single frame, gathers events from the platform and the added sources into one queue, applies
 * them in order until one has to wait, records those taken, refreshes the over-UI flags and calls
 * the handlers. Handlers therefore see the state after all of the frame's events, not the steps
 * between. Events left in the queue stay ahead of those collected later.
 */
#include "engine/input/InputSystem.h"

#include "engine/input/InputRecorder.h"
#include "engine/input/InputSource.h"

#include <algorithm>
#include <cmath>

namespace Engine {
namespace {

float Distance(Vec2 a, Vec2 b) {
    const Vec2 d = b - a;
    return std::sqrt(d.x * d.x + d.y * d.y);
}

// The finger of that index in a const or an editable list; none when absent.
template <class Fingers>
auto* FindByIndex(Fingers& fingers, int index) {
    const auto it = std::find_if(fingers.begin(), fingers.end(),
                                 [index](const Finger& f) { return f.Index() == index; });
    return it != fingers.end() ? &*it : nullptr;
}

std::size_t KeyIndex(Key key) {
    return static_cast<std::size_t>(key);
}
// Every key query and key event passes this check before its value indexes the bitsets.
bool IsKnownKey(Key key) {
    return key != Key::None && KeyIndex(key) < kKeyCount;
}

}  // namespace

InputSystem& InputSystem::GetOrCreate() {
    World& world = World::Get();
    return world.GetOrCreateSystem<InputSystem>(world);
}

InputSystem::InputSystem(World& world) : world_(world) {}

InputSystem::~InputSystem() = default;

void InputSystem::AddSource(std::shared_ptr<InputSource> source) {
    // A source listed twice would be collected twice a frame, so null and repeated ones are
    // ignored.
    if (source && std::find(sources_.begin(), sources_.end(), source) == sources_.end())
        sources_.push_back(std::move(source));
}

void InputSystem::RemoveSource(const InputSource& source) {
    std::erase_if(sources_, [&](const auto& s) { return s.get() == &source; });
}

void InputSystem::SetRecorder(std::shared_ptr<InputRecorder> recorder) {
    recorder_ = std::move(recorder);
}

void InputSystem::SetOverGuiQuery(std::function<bool(Vec2)> query) {
    overGuiQuery_ = std::move(query);
}

bool InputSystem::IsPointOverGui(Vec2 screenPoint) const {
    // Without a query every point counts as off the UI.
    return overGuiQuery_ && overGuiQuery_(screenPoint);
}

const Finger* InputSystem::FindFinger(int index) const {
    return FindByIndex(fingers_, index);
}

Finger* InputSystem::FindMutableFinger(int index) {
    return FindByIndex(fingers_, index);
}

bool InputSystem::GetKeyDown(Key key) const {
    return IsKnownKey(key) && keysDown_[KeyIndex(key)];
}

bool InputSystem::GetKey(Key key) const {
    // A key pressed and released within one phase is no longer held; keysDown_ still makes it read
    // as held for that frame.
    return IsKnownKey(key) && (keysHeld_[KeyIndex(key)] || keysDown_[KeyIndex(key)]);
}

bool InputSystem::GetKeyUp(Key key) const {
    return IsKnownKey(key) && keysUp_[KeyIndex(key)];
}

void InputSystem::Run(FramePhase /*phase*/, float /*seconds*/) {
    const Time& time = world_.GetTime();
    StartFrame(time.deltaTime);
    CollectEvents();
    const std::vector<InputEvent> taken = TakeDueEvents();
    // Only applied events are recorded, so one that was held back is stamped with the frame that
    // finally takes it.
    if (recorder_)
        recorder_->Record(time, taken);
    RefreshOverGui();
    Deliver();
}

void InputSystem::StartFrame(float deltaSeconds) {
    // Fingers lifted in the last phase stayed listed until now; removing them frees their index
    // for a new touch.
    std::erase_if(fingers_, [](const Finger& f) { return f.wentUp_; });
    for (Finger& f : fingers_) {
        // Saved before any event is applied, so the delta spans the whole frame: moves from x 10
        // to 14 to 20 give 10, not 6.
        f.lastPosition_ = f.position_;
        f.wentDown_ = false;
        f.age_ += deltaSeconds;
    }
    keysDown_.reset();
    keysUp_.reset();
}

void InputSystem::CollectEvents() {
    const Time& time = world_.GetTime();
    platform_.Collect(time, queued_);
    // A source may remove itself from a handler later on; the copy keeps it alive here.
    const auto sources = sources_;
    for (const auto& source : sources)
        source->Collect(time, queued_);
}

std::vector<InputEvent> InputSystem::TakeDueEvents() {
    std::size_t taken = 0;
    // Stops at the first event that must wait, even if later ones could be applied, which keeps
    // the order. With down, up, down of one new finger queued, two are taken and the third opens
    // the next frame.
    while (taken < queued_.size() && Apply(queued_[taken]) == Outcome::Taken)
        ++taken;
    std::vector<InputEvent> due(queued_.begin(), queued_.begin() + static_cast<long>(taken));
    queued_.erase(queued_.begin(), queued_.begin() + static_cast<long>(taken));
    return due;
}

InputSystem::Outcome InputSystem::Apply(const InputEvent& event) {
    return event.IsFingerEvent() ? ApplyFinger(event) : ApplyKey(event);
}

InputSystem::Outcome InputSystem::ApplyFinger(const InputEvent& event) {
    Finger* finger = FindMutableFinger(event.finger);
    if (event.type == InputEventType::Down && finger == nullptr) {
        Finger& added = fingers_.emplace_back();
        added.index_ = event.finger;
        added.position_ = added.lastPosition_ = added.startPosition_ = event.position;
        added.wentDown_ = true;
        // Asked at the touch point, before later moves of the same frame; overGui_ is asked at the
        // final position instead.
        added.startedOverGui_ = IsPointOverGui(event.position);
        return Outcome::Taken;
    }
    // The same finger touching again after a lift in this frame is the next
    // frame's news, so that both touches are seen whole.
    if (event.type == InputEventType::Down && finger->wentUp_)
        return Outcome::NextFrame;
    // Moves and lifts of a finger not touching are stale; a second down of a
    // touching finger is a move.
    if (finger == nullptr || finger->wentUp_)
        return Outcome::Taken;
    // Lifts come through here as well, so the place of the lift counts towards the travel.
    finger->position_ = event.position;
    // Keeps the largest distance, not the current one: a finger that strays 30 pixels and returns
    // to its start is still no tap.
    finger->farthestTravel_ =
        std::max(finger->farthestTravel_, Distance(finger->startPosition_, event.position));
    if (event.type == InputEventType::Up)
        finger->wentUp_ = true;
    return Outcome::Taken;
}

InputSystem::Outcome InputSystem::ApplyKey(const InputEvent& event) {
    // Reported as taken, because an unknown key that was left waiting would block the queue for
    // good.
    if (!IsKnownKey(event.key))
        return Outcome::Taken;
    const std::size_t k = KeyIndex(event.key);
    if (event.keyDown) {
        // Pressed again after a release in this frame: one press per frame.
        if (keysUp_[k])
            return Outcome::NextFrame;
        // Repeated downs of a held key change nothing, so GetKeyDown is true only in the frame of
        // the first.
        if (!keysHeld_[k]) {
            keysHeld_[k] = true;
            keysDown_[k] = true;
        }
        return Outcome::Taken;
    }
    // A release without a press before it is dropped.
    if (keysHeld_[k]) {
        keysHeld_[k] = false;
        keysUp_[k] = true;
    }
    return Outcome::Taken;
}

void InputSystem::RefreshOverGui() {
    // Still fingers are asked again too, since the answer depends on the UI as well as on the
    // position.
    for (Finger& f : fingers_)
        f.overGui_ = IsPointOverGui(f.position_);
}

void InputSystem::Deliver() {
    // Handlers may not change the fingers (only this phase does), so indexes hold.
    for (std::size_t i = 0; i < fingers_.size(); ++i) {
        // A finger that went down and up in one phase has both flags set and gets all three calls.
        if (fingers_[i].wentDown_)
            onFingerDown_.Invoke(fingers_[i]);
    }
    for (std::size_t i = 0; i < fingers_.size(); ++i)
        onFingerUpdate_.Invoke(fingers_[i]);
    for (std::size_t i = 0; i < fingers_.size(); ++i) {
        if (fingers_[i].wentUp_)
            onFingerUp_.Invoke(fingers_[i]);
    }
}

}  // namespace Engine
