#pragma once
// Base of the UI components. They are plain data: layout, colour and text are
// read by whoever draws them. Every change bumps a version number, so a
// renderer (or a layout cache) can tell which elements it has to redo without
// being told.

#include "engine/scene/Component.h"

#include <cstdint>

namespace Engine {

class UIElement : public Component {
public:
    // Bumped by every change of this element's own fields.
    std::uint64_t Version() const { return version_; }
    void SetDirty() { ++version_; }

protected:
    UIElement() = default;

private:
    std::uint64_t version_ = 1;
};

}  // namespace Engine
