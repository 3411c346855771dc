#pragma once
#include <string>
#include <string_view>

namespace Engine {

// The 32 layers by name. The engine fixes a few ("Default" 0, "UI" 5); the
// game names the others at start.
namespace Layers {
constexpr int kCount = 32;
// -1 when no layer has that name.
int NameToLayer(std::string_view name);
std::string LayerToName(int layer);
void SetLayerName(int layer, std::string name);
}  // namespace Layers

}  // namespace Engine
