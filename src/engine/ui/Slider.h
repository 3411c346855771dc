#pragma once
// A UI slider: a value kept between a minimum and a maximum (either may be
// the larger; the value stays between them), optionally whole numbers, and a
// list of listeners told whenever the value changes.

#include "engine/ui/UIElement.h"
#include "engine/ui/UIEvent.h"

namespace Engine {

enum class SliderDirection { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };

class Slider final : public UIElement {
public:
    float MinValue() const { return minValue_; }
    float MaxValue() const { return maxValue_; }
    // Changing the range keeps the value inside it (and notifies when that
    // moves it). Not-a-number or infinite bounds are refused.
    void SetMinValue(float value);
    void SetMaxValue(float value);
    bool WholeNumbers() const { return wholeNumbers_; }
    void SetWholeNumbers(bool value);

    float Value() const { return value_; }
    // Clamped into the range (and rounded when whole numbers); listeners are
    // told when the value changes. Not-a-number is refused.
    void SetValue(float value);
    void SetValueWithoutNotify(float value);
    // The value as a fraction of the range, 0 when the range is empty.
    float NormalizedValue() const;
    void SetNormalizedValue(float fraction);

    bool Interactable() const { return interactable_; }
    void SetInteractable(bool value);
    SliderDirection Direction() const { return direction_; }
    void SetDirection(SliderDirection direction);

    UIEvent<float>& OnValueChanged() { return onValueChanged_; }

    void ReadFields(const DocumentNode& fields) override;

private:
    float ClampToRange(float value) const;
    void Assign(float value, bool notify);

    float minValue_ = 0.f;
    float maxValue_ = 1.f;
    bool wholeNumbers_ = false;
    float value_ = 0.f;
    bool interactable_ = true;
    SliderDirection direction_ = SliderDirection::LeftToRight;
    UIEvent<float> onValueChanged_;
};

}  // namespace Engine
