/*
 * Keeps a slider's value inside its range and tells listeners when it moves. Changes to the value
 * go through Assign, which limits it with ClampToRange, drops it if nothing changes, and only then
 * marks the element dirty and notifies. Setters that alter the range or the rounding send the
 * current value through Assign again, so it follows the new limits.
 */
#include "engine/ui/Slider.h"

#include "engine/core/Log.h"
#include "engine/scene/Document.h"

#include <algorithm>
#include <cmath>

namespace Engine {

float Slider::ClampToRange(float value) const {
    const float lo = std::min(minValue_, maxValue_);
    const float hi = std::max(minValue_, maxValue_);
    const float clamped = Clamp(value, lo, hi);
    if (!wholeNumbers_)
        return clamped;
    // Rounding may step outside a range whose bounds are not whole numbers.
    const float rounded = std::round(clamped);
    // From 0.3 to 2, a value of 0.4 rounds to 0 and is lifted to 1. From 0.2 to 0.4 there is no
    // whole number at all, so the fraction is kept.
    if (rounded < lo)
        return std::ceil(lo) <= hi ? std::ceil(lo) : clamped;
    // The same at the top: from 0 to 2.6, a value of 2.6 rounds to 3 and drops to 2.
    if (rounded > hi)
        return std::floor(hi) >= lo ? std::floor(hi) : clamped;
    return rounded;
}

void Slider::Assign(float value, bool notify) {
    if (std::isnan(value))
        return;
    const float next = ClampToRange(value);
    if (next == value_)
        return;
    value_ = next;
    SetDirty();
    // The value is already stored, so a listener that reads the slider sees the new one, and one
    // that sets the same value again stops at the comparison above.
    if (notify)
        onValueChanged_.Invoke(value_);
}

void Slider::SetValue(float value) {
    Assign(value, true);
}
void Slider::SetValueWithoutNotify(float value) {
    Assign(value, false);
}

void Slider::SetMinValue(float value) {
    if (!std::isfinite(value) || value == minValue_)
        return;
    minValue_ = value;
    SetDirty();
    Assign(value_, true);
}

void Slider::SetMaxValue(float value) {
    if (!std::isfinite(value) || value == maxValue_)
        return;
    maxValue_ = value;
    SetDirty();
    Assign(value_, true);
}

void Slider::SetWholeNumbers(bool value) {
    if (value == wholeNumbers_)
        return;
    wholeNumbers_ = value;
    SetDirty();
    Assign(value_, true);
}

float Slider::NormalizedValue() const {
    // An empty range would divide by zero below.
    if (minValue_ == maxValue_)
        return 0.f;
    // Reversed bounds work too, as both signs flip: from 10 to 0, a value of 7 gives -3 / -10 =
    // 0.3.
    return Clamp01((value_ - minValue_) / (maxValue_ - minValue_));
}

void Slider::SetNormalizedValue(float fraction) {
    if (std::isnan(fraction))
        return;
    // With whole numbers the fraction may read back differently: 0.3 of 0 to 4 is 1.2, which is
    // stored as 1 and reads as 0.25.
    SetValue(LerpUnclamped(minValue_, maxValue_, Clamp01(fraction)));
}

void Slider::SetInteractable(bool value) {
    if (value == interactable_)
        return;
    interactable_ = value;
    SetDirty();
}

void Slider::SetDirection(SliderDirection direction) {
    if (direction == direction_)
        return;
    direction_ = direction;
    SetDirty();
}

void Slider::ReadFields(const DocumentNode& fields) {
    // The range first, so an authored value is clamped into the authored range.
    SetMinValue(fields.GetFloat("minValue", minValue_));
    SetMaxValue(fields.GetFloat("maxValue", maxValue_));
    SetWholeNumbers(fields.GetBool("wholeNumbers", wholeNumbers_));
    SetValueWithoutNotify(fields.GetFloat("value", value_));
    SetInteractable(fields.GetBool("interactable", interactable_));
    if (fields.Has("direction")) {
        const std::string text = fields.GetString("direction");
        if (text == "LeftToRight") {
            SetDirection(SliderDirection::LeftToRight);
        } else if (text == "RightToLeft") {
            SetDirection(SliderDirection::RightToLeft);
        } else if (text == "BottomToTop") {
            SetDirection(SliderDirection::BottomToTop);
        } else if (text == "TopToBottom") {
            SetDirection(SliderDirection::TopToBottom);
        } else {
            // An unknown name leaves the direction as it was.
            Log::Warning("Unknown slider direction '" + text + "' on '" + Name() + "'.");
        }
    }
}

}  // namespace Engine
