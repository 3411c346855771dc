/*
 * Keeps a list of blend shapes with their weights and turns a weight into scale and movement of a
 * named part. Reading a document only stores the weights; OnStart and SetBlendShapeWeight push
 * them onto the parts, which are searched for at that point. Each shape remembers what it has
 * already added, so a change adds just the difference and repeating it does nothing.
 */
#include "engine/animation/SkinnedMeshRenderer.h"

#include "engine/core/Log.h"
#include "engine/scene/Document.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

#include <fmt/core.h>

#include <algorithm>
#include <cmath>

namespace Engine {

// Shapes are appended and not removed, so an index stays good for the life of the component.
int SkinnedMeshRenderer::AddBlendShape(BlendShape shape) {
    Slot slot;
    slot.shape = std::move(shape);
    shapes_.push_back(std::move(slot));
    return BlendShapeCount() - 1;
}

const std::string& SkinnedMeshRenderer::GetBlendShapeName(int index) const {
    // Static, because the caller gets a reference that has to outlive this call.
    static const std::string empty;
    return IsValidIndex(index) ? shapes_[static_cast<std::size_t>(index)].shape.name : empty;
}

int SkinnedMeshRenderer::GetBlendShapeIndex(std::string_view name) const {
    for (std::size_t i = 0; i < shapes_.size(); ++i) {
        if (shapes_[i].shape.name == name)
            return static_cast<int>(i);
    }
    return -1;
}

void SkinnedMeshRenderer::SetBlendShapeWeight(int index, float weight) {
    // NaN is stopped here because it would enter the part's scale and the applied amounts, and no
    // later difference could bring them back. An infinite weight is clamped to 0 or 100.
    if (!IsValidIndex(index) || std::isnan(weight)) {
        ReportBadIndex(index);
        return;
    }
    Slot& slot = shapes_[static_cast<std::size_t>(index)];
    slot.weight = Clamp(weight, kMinWeight, kMaxWeight);
    ApplyToTarget(slot);
}

float SkinnedMeshRenderer::GetBlendShapeWeight(int index) const {
    return IsValidIndex(index) ? shapes_[static_cast<std::size_t>(index)].weight : 0.f;
}

void SkinnedMeshRenderer::OnStart() {
    for (Slot& slot : shapes_)
        ApplyToTarget(slot);
}

void SkinnedMeshRenderer::ReadFields(const DocumentNode& fields) {
    const DocumentNode list = fields["blendShapes"];
    for (std::size_t i = 0; i < list.Size(); ++i) {
        const DocumentNode entry = list.At(i);
        BlendShape shape;
        shape.name = entry.IsString() ? entry.AsString() : entry.GetString("name");
        shape.target = entry.GetString("target");
        shape.scaleAtFull = entry.GetVec3("scale", Vec3::One());
        shape.offsetAtFull = entry.GetVec3("offset", Vec3::Zero());
        const int index = AddBlendShape(std::move(shape));
        // The part is looked up on the first change, once the children exist.
        shapes_[static_cast<std::size_t>(index)].weight =
            Clamp(entry.GetFloat("weight", 0.f), kMinWeight, kMaxWeight);
    }
}

void SkinnedMeshRenderer::ReportBadIndex(int index) {
    // Value fades set a weight every frame; one line per index says enough.
    if (std::find(reportedIndices_.begin(), reportedIndices_.end(), index) !=
        reportedIndices_.end())
        return;
    reportedIndices_.push_back(index);
    if (!IsValidIndex(index)) {
        Log::Warning(
            fmt::format("SkinnedMeshRenderer on '{}' has {} blend shapes; shape {} is ignored.",
                        GetGameObject().Name(), BlendShapeCount(), index));
    } else {
        Log::Warning(fmt::format(
            "SkinnedMeshRenderer on '{}': a weight of blend shape {} is not a number; it is "
            "ignored.",
            GetGameObject().Name(), index));
    }
}

void SkinnedMeshRenderer::ApplyToTarget(Slot& slot) {
    Transform* target = ResolveTarget(slot);
    if (target == nullptr)
        return;
    const float amount = slot.weight / kMaxWeight;
    // With scale 1.6 at full, a rest scale of 2 and weight 50, this adds (1.6 - 1) * 2 * 0.5 =
    // 0.6, giving 2.6; going on to weight 100 makes it 1.2, of which 0.6 is already applied, so
    // the part ends at 3.2.
    const Vec3 scale = Scale(slot.shape.scaleAtFull - Vec3::One(), slot.restScale) * amount;
    const Vec3 offset = slot.shape.offsetAtFull * amount;
    target->SetLocalScale(target->LocalScale() + (scale - slot.appliedScale));
    target->SetLocalPosition(target->LocalPosition() + (offset - slot.appliedOffset));
    slot.appliedScale = scale;
    slot.appliedOffset = offset;
}

Transform* SkinnedMeshRenderer::ResolveTarget(Slot& slot) {
    if (slot.shape.target.empty())
        return nullptr;
    // A failed search is remembered as well, so the warning comes once and the part is not looked
    // for again.
    if (!slot.targetLooked) {
        slot.targetLooked = true;
        slot.target = GetTransform().FindDescendant(slot.shape.target);
        if (slot.target) {
            slot.restScale = slot.target->LocalScale();
        } else {
            Log::Warning(
                fmt::format("SkinnedMeshRenderer on '{}': blend shape '{}' has no part '{}'.",
                            GetGameObject().Name(), slot.shape.name, slot.shape.target));
        }
    }
    return slot.target.Get();
}

}  // namespace Engine
