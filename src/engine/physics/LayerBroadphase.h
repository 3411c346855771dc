#pragma once
// The broadphase of the physics world: the shapes of each layer apart, static
// shapes in a bounding-volume tree and moving ones in a uniform grid, so that
// a shape that moves is tested only against the layers its own layer touches.
// A crowd on a layer that ignores itself (followers bunched up behind the
// runner) then costs nothing among itself, where a single tree would meet
// every pair of the crowd only to have the pair filter turn each one down;
// and its shapes move in the grid at a cost that does not grow with the
// crowd, where a tree grows deep under a crowd on one spot.
//
// Every shape has a box, a little larger than its bounds and stretched along
// its latest move, that it keeps while its bounds stay inside. Pairs are made
// when a shape takes a new box and it overlaps another's, and dropped in the
// next pair update after the boxes part. The pairs a new box makes are added
// layer by layer, moving shapes before static ones; within a layer the moving
// ones in the order they came into the broadphase. The layer matrix is read
// when a shape moves, as a single tree's pair filter would: a pair already
// made stays until the boxes part.
//
// A move whose bounds the shape's box still holds changes nothing but the
// bounds the next move is measured from. The owner may keep such moves to
// itself, as long as it hands over the latest bounds (SetLatestBounds) before
// the next move it passes on; the bounds getAabb gives are then those of the
// latest move the broadphase heard of.
//
// Internal to the physics files: it brings the collision library with it.

#include "engine/physics/ShapeGrid.h"

#include <btBulletCollisionCommon.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace Engine {

class LayerBroadphase final : public btBroadphaseInterface {
public:
    // A layer for shapes whose layer is unknown: it touches every layer.
    static constexpr int kAnyLayer = 32;

    // What the broadphase asks of its owner.
    class Rules {
    public:
        virtual ~Rules() = default;
        // The layer of the object a new proxy stands for, 0 to 31, or kAnyLayer.
        virtual int LayerOfObject(const void* clientObject) const = 0;
        virtual bool LayersTouch(int layerA, int layerB) const = 0;
    };

    explicit LayerBroadphase(const Rules& rules);
    ~LayerBroadphase() override;
    LayerBroadphase(const LayerBroadphase&) = delete;
    LayerBroadphase& operator=(const LayerBroadphase&) = delete;

    btBroadphaseProxy* createProxy(const btVector3& aabbMin, const btVector3& aabbMax,
                                   int shapeType, void* userPtr, int collisionFilterGroup,
                                   int collisionFilterMask, btDispatcher* dispatcher) override;
    void destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
    void setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
                 btDispatcher* dispatcher) override;
    void getAabb(btBroadphaseProxy* proxy, btVector3& aabbMin, btVector3& aabbMax) const override;
    void rayTest(const btVector3& rayFrom, const btVector3& rayTo,
                 btBroadphaseRayCallback& rayCallback, const btVector3& aabbMin,
                 const btVector3& aabbMax) override;
    void aabbTest(const btVector3& aabbMin, const btVector3& aabbMax,
                  btBroadphaseAabbCallback& callback) override;
    void calculateOverlappingPairs(btDispatcher* dispatcher) override;
    btOverlappingPairCache* getOverlappingPairCache() override { return &pairs_; }
    const btOverlappingPairCache* getOverlappingPairCache() const override { return &pairs_; }
    void getBroadphaseAabb(btVector3& aabbMin, btVector3& aabbMax) const override;
    void printStats() override {}

    // Whether `box`, a shape's box, holds bounds the shape moved to: such a
    // move makes no new box.
    static bool BoxHolds(const btDbvtVolume& box, const btVector3& aabbMin,
                         const btVector3& aabbMax);
    // The box a shape's pairs are made from.
    static const btDbvtVolume& PairBoxOf(const btBroadphaseProxy& proxy);
    // Takes note of bounds a shape moved to that its owner kept to itself.
    static void SetLatestBounds(btBroadphaseProxy& proxy, const btVector3& aabbMin,
                                const btVector3& aabbMax);

private:
    struct Proxy;
    static constexpr int kLayerCount = kAnyLayer + 1;

    // The shapes of one layer.
    struct Layer {
        ShapeGrid moving;
        btDbvt statics;
    };

    bool LayerMayPair(const Proxy& proxy, int layer) const;
    void Occupy(int layer);
    void Vacate(int layer);
    // Makes the pairs of `proxy` with every shape its box overlaps.
    void PairUp(Proxy& proxy);
    void DropPartedPairs(btDispatcher* dispatcher);

    const Rules& rules_;
    btHashedOverlappingPairCache pairs_;
    std::array<Layer, kLayerCount> layers_;
    // The shapes on each layer, and one bit for each layer that holds any:
    // a new box is tested against those layers only.
    std::array<int, kLayerCount> shapesOnLayer_{};
    std::uint64_t occupiedLayers_ = 0;
    std::vector<std::unique_ptr<Proxy>> proxies_;
    btAlignedObjectArray<const btDbvtNode*> rayStack_;
    std::vector<Proxy*> found_;  // the moving shapes a query met, reused
    int nextUniqueId_ = 0;
    // Set when a box moved or a proxy went: pairs may have parted.
    bool pairsMayHaveParted_ = false;
};

}  // namespace Engine
