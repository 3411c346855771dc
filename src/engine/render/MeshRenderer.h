#pragma once
// Draws one primitive mesh (see Mesh.h) with a material. Disabled renderers
// and renderers on inactive objects draw nothing; renderers cast no shadows.
//
// Document fields: "mesh" (a primitive name), "color", "texture" (an asset
// name), "textureOffset" and "textureScale" ([u, v]).

#include "engine/render/Material.h"
#include "engine/render/RenderTypes.h"
#include "engine/scene/Behaviour.h"

#include <string>

namespace Engine {

struct MeshData;

class MeshRenderer final : public Behaviour {
public:
    const std::string& MeshName() const { return meshName_; }
    // Unknown names are logged; such a renderer draws nothing.
    void SetMeshName(std::string name);
    // None while the mesh name is unknown.
    const MeshData* Mesh() const { return mesh_; }

    Material& GetMaterial() { return material_; }
    const Material& GetMaterial() const { return material_; }

    // The world-space box around the mesh as the object stands now.
    Bounds WorldBounds() const;

    void ReadFields(const DocumentNode& fields) override;

private:
    std::string meshName_;
    const MeshData* mesh_ = nullptr;
    Material material_;
};

}  // namespace Engine
