#pragma once
// What a mesh renderer paints with: a colour (alpha below 1 blends), and an
// optional texture from the content root with its offset and scale.

#include "engine/core/Math.h"

#include <string>
#include <string_view>

namespace Engine {

class Material {
public:
    // The one texture slot materials have, under its conventional name.
    static constexpr std::string_view kMainTexture = "_MainTex";

    Color GetColor() const { return color_; }
    void SetColor(Color color) { color_ = color; }
    bool IsTransparent() const { return color_.a < 0.999f; }

    // An asset name below the content root; empty for none.
    const std::string& TextureName() const { return textureName_; }
    void SetTextureName(std::string name) { textureName_ = std::move(name); }

    Vec2 MainTextureOffset() const { return textureOffset_; }
    void SetMainTextureOffset(Vec2 offset) { textureOffset_ = offset; }
    Vec2 MainTextureScale() const { return textureScale_; }
    void SetMainTextureScale(Vec2 scale) { textureScale_ = scale; }
    // By texture property name; names other than "_MainTex" are logged and ignored.
    void SetTextureOffset(std::string_view property, Vec2 offset);
    Vec2 GetTextureOffset(std::string_view property) const;

private:
    Color color_ = Color::White();
    std::string textureName_;
    Vec2 textureOffset_{0, 0};
    Vec2 textureScale_{1, 1};
};

}  // namespace Engine
