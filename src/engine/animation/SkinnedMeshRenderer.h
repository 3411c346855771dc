#pragma once
// The blend-shape weights of a character's mesh. Weights run from 0 to 100,
// the range the shapes are made for; values outside it are clamped. The
// primitive characters have no vertices to morph, so a shape may name a part
// below its object that it scales and moves as its weight grows (a bag that
// swells, a fist that clenches); the renderer may read the weights as well.
// A shape changes its part by the difference its weight makes, so other code
// may move or scale the same part too.
//
// Document fields:
//   "blendShapes": ["Fist", {"name": "Full", "target": "BagBody", "scale": [1.6, 1.6, 1.6],
//                            "offset": [0, 0.2, 0], "weight": 0}, ...]
//   ("scale" is the target's scale factor at weight 100, default [1, 1, 1];
//    "offset" its local move at weight 100, default [0, 0, 0]).

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/scene/Behaviour.h"

#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class SkinnedMeshRenderer final : public Behaviour {
public:
    static constexpr float kMinWeight = 0.f;
    static constexpr float kMaxWeight = 100.f;

    struct BlendShape {
        std::string name{};
        std::string target{};  // a descendant's name or path; empty: no part moves
        Vec3 scaleAtFull = Vec3::One();
        Vec3 offsetAtFull = Vec3::Zero();
    };

    // Answers the new shape's index.
    int AddBlendShape(BlendShape shape);
    int BlendShapeCount() const { return static_cast<int>(shapes_.size()); }
    // Empty for an index out of range.
    const std::string& GetBlendShapeName(int index) const;
    // -1 when no shape has the name.
    int GetBlendShapeIndex(std::string_view name) const;

    // An index out of range or a weight that is not a number is logged (once
    // per index) and changes nothing.
    void SetBlendShapeWeight(int index, float weight);
    // 0 for an index out of range.
    float GetBlendShapeWeight(int index) const;

    // Puts the authored weights on their parts.
    void OnStart() override;
    void ReadFields(const DocumentNode& fields) override;

private:
    struct Slot {
        BlendShape shape;
        float weight = 0;
        Ref<Transform> target;
        bool targetLooked = false;
        Vec3 restScale = Vec3::One();
        Vec3 appliedScale{};   // the scale this shape has added to its target
        Vec3 appliedOffset{};  // the move this shape has added to its target
    };

    bool IsValidIndex(int index) const { return index >= 0 && index < BlendShapeCount(); }
    void ReportBadIndex(int index);
    void ApplyToTarget(Slot& slot);
    Transform* ResolveTarget(Slot& slot);

    std::vector<Slot> shapes_;
    std::vector<int> reportedIndices_;
};

}  // namespace Engine
