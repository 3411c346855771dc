/*
 * Keeps one table of layer names for the whole program and looks it up by name or by index,
 * turning away indices outside 0 to 31.
 */
#include "engine/scene/Layers.h"

#include <array>

namespace Engine::Layers {
namespace {

std::array<std::string, kCount>& Names() {
    static std::array<std::string, kCount> names = [] {
        std::array<std::string, kCount> n{};
        n[0] = "Default";
        n[1] = "TransparentFX";
        n[2] = "Ignore Raycast";
        n[4] = "Water";
        n[5] = "UI";
        return n;
    }();
    return names;
}

}  // namespace

int NameToLayer(std::string_view name) {
    // Unnamed slots hold empty strings, so without this test an empty name would match slot 3, the
    // first one unnamed at the start.
    if (name.empty())
        return -1;
    const auto& names = Names();
    for (int i = 0; i < kCount; ++i) {
        if (names[static_cast<std::size_t>(i)] == name)
            return i;
    }
    return -1;
}

std::string LayerToName(int layer) {
    // An index out of range gives the same empty string as an unnamed layer.
    if (layer < 0 || layer >= kCount)
        return {};
    return Names()[static_cast<std::size_t>(layer)];
}

void SetLayerName(int layer, std::string name) {
    if (layer < 0 || layer >= kCount)
        return;
    Names()[static_cast<std::size_t>(layer)] = std::move(name);
}

}  // namespace Engine::Layers
