#pragma once
// The broadphase of the physics world: one bounding-volume tree per layer,
// split into static and moving shapes, so that a shape that moves is tested
// only against the trees of layers its own layer touches. A crowd on a layer
// that ignores itself (followers bunched up behind the runner) then costs
// nothing among itself, where a single tree would meet every pair of the
// crowd only to have the pair filter turn each one down.
//
// Pairs are made when the (slightly enlarged) boxes of two shapes start to
// overlap and dropped in the next pair update after they stop overlapping.
// The layer matrix is read when a shape moves, as a single tree's pair
// filter would: a pair already made stays until the boxes part.
//
// Internal to the physics files: it brings the collision library with it.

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

    // Leaves a tree holds, for tests and benchmarks.
    int LeafCount() const;

private:
    struct Proxy;
    static constexpr int kLayerCount = kAnyLayer + 1;
    static constexpr int kTreeCount = kLayerCount * 2;  // moving, static

    static int TreeOf(int layer, bool isStatic) { return layer * 2 + (isStatic ? 1 : 0); }
    bool TreeMayPair(const Proxy& proxy, int tree) const;
    // Makes the pairs of `proxy` with every shape its box overlaps.
    void PairUp(Proxy& proxy);
    void DropPartedPairs(btDispatcher* dispatcher);

    const Rules& rules_;
    btHashedOverlappingPairCache pairs_;
    std::array<btDbvt, kTreeCount> trees_;
    std::vector<std::unique_ptr<Proxy>> proxies_;
    btAlignedObjectArray<const btDbvtNode*> rayStack_;
    int nextUniqueId_ = 0;
    // Set when a box moved or a proxy went: pairs may have parted.
    bool pairsMayHaveParted_ = false;
};

}  // namespace Engine
