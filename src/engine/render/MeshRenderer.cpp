/*
 * Keeps a renderer's mesh name, mesh pointer and material in step with what documents and callers
 * set. Reading fields goes through SetMeshName, which looks the name up among the shared primitive
 * meshes, and WorldBounds then works from the mesh it found. The material's by-name calls accept
 * one texture property, kMainTexture.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/core/Log.h"
#include "engine/render/Mesh.h"
#include "engine/scene/Document.h"
#include "engine/scene/GameObject.h"

namespace Engine {

void Material::SetTextureOffset(std::string_view property, Vec2 offset) {
    if (property != kMainTexture) {
        Log::Warning("Materials have no texture '" + std::string(property) + "'.");
        return;
    }
    textureOffset_ = offset;
}

Vec2 Material::GetTextureOffset(std::string_view property) const {
    return property == kMainTexture ? textureOffset_ : Vec2{};
}

void MeshRenderer::SetMeshName(std::string name) {
    mesh_ = FindPrimitiveMesh(name);
    if (mesh_ == nullptr && !name.empty())
        Log::Warning("Unknown mesh '" + name + "' on '" + Name() + "'.");
    // Moved last, since the lookup and the warning still read the name; an unknown name is kept
    // too, beside a null mesh.
    meshName_ = std::move(name);
}

Bounds MeshRenderer::WorldBounds() const {
    if (mesh_ == nullptr)
        return {GetTransform().Position(), {}};
    return mesh_->bounds.Transformed(Mat4::FromTransform(GetTransform()));
}

void MeshRenderer::ReadFields(const DocumentNode& fields) {
    if (fields.Has("mesh"))
        SetMeshName(fields.GetString("mesh"));
    material_.SetColor(fields.GetColor("color", material_.GetColor()));
    if (fields.Has("texture"))
        material_.SetTextureName(fields.GetString("texture"));
    material_.SetMainTextureOffset(fields.GetVec2("textureOffset", material_.MainTextureOffset()));
    material_.SetMainTextureScale(fields.GetVec2("textureScale", material_.MainTextureScale()));
}

}  // namespace Engine
