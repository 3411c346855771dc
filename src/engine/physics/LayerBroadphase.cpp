/*
 * A Bullet broadphase that sorts shapes by layer, and within a layer keeps static shapes in a
 * btDbvt tree and moving ones in a ShapeGrid. createProxy, and setAabb when a shape needs a new
 * box, store the box and call PairUp, which only adds pairs. Pairs whose boxes have parted stay
 * until calculateOverlappingPairs sweeps them out, which it does only when pairsMayHaveParted_ is
 * set. Pairs are made from stored boxes that may be larger than the shapes' bounds, so a small
 * move often changes neither box nor pairs; the latest exact bounds are kept beside them in
 * m_aabbMin and m_aabbMax.
 */
#include "engine/physics/LayerBroadphase.h"

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <LinearMath/btAabbUtil2.h>

#include <algorithm>
#include <bit>
#include <cassert>

namespace Engine {

// Bullet hands back btBroadphaseProxy pointers and the grid hands back Member pointers; with both
// as bases, either can be cast to the Proxy.
struct LayerBroadphase::Proxy final : btBroadphaseProxy, ShapeGrid::Member {
    Proxy(const btVector3& aabbMin, const btVector3& aabbMax, void* userPtr, int group, int mask)
        : btBroadphaseProxy(aabbMin, aabbMax, userPtr, group, mask) {}

    // The box pairs are made from: a static shape's is its tree leaf's, a
    // moving shape's is the one the grid holds.
    const btDbvtVolume& PairBox() const { return leaf != nullptr ? leaf->volume : Box(); }

    // Null marks a moving shape: later calls choose between tree and grid by this pointer, not by
    // the filter group.
    btDbvtNode* leaf = nullptr;  // static shapes only
    int layer = 0;
    std::size_t slot = 0;  // in proxies_
};

namespace {

// A moving box reaches this many of its latest moves ahead, so that a shape
// moving steadily takes a new box only every few steps.
constexpr btScalar kStepsAhead = 12;

bool IsStaticGroup(int group) {
    return (group & btBroadphaseProxy::StaticFilter) != 0;
}

// Whether a shape whose bounds are `box` keeps the box `kept`: the one rule
// for the broadphase's own renewal and for the moves that skip it.
bool KeepsBox(const btDbvtVolume& kept, const btDbvtVolume& box) {
    return Intersect(kept, box) && kept.Contain(box);
}

// The box a shape with bounds `box` keeps, having kept `kept` until now and
// moved by `move` since: none when `kept` still holds it, the bounds
// themselves after a jump, and otherwise the bounds grown by a margin and
// stretched along the move.
bool NewBox(const btDbvtVolume& kept, btDbvtVolume box, const btVector3& move,
            btDbvtVolume& result) {
    if (KeepsBox(kept, box))
        return false;
    // A jump clear of the old box says nothing about the next move, and stretching along it would
    // cover a great empty space.
    if (!Intersect(kept, box)) {
        result = box;
        return true;
    }
    box.Expand(btVector3(gDbvtMargin, gDbvtMargin, gDbvtMargin));
    // SignedExpand stretches only the side the shape moves towards. A move of 0.1 along x adds 1.2
    // on the +x side, enough for a dozen more steps like it, while the -x side gets just the
    // margin.
    box.SignedExpand(move * kStepsAhead);
    result = box;
    return true;
}

// Hands every leaf a tree query meets to `visit`, as the proxy it holds.
template <class Visit>
struct TreeVisitor final : btDbvt::ICollide {
    // Only a reference is kept, so the callable must outlive the visitor.
    explicit TreeVisitor(Visit& v) : visit(v) {}
    void Process(const btDbvtNode* leaf) override {
        visit(*static_cast<btBroadphaseProxy*>(leaf->data));
    }
    Visit& visit;
};

// Growing the box lets a swept shape be tested as a plain ray: a box from 2 to 3 on x and a shape
// reaching from -0.5 to 0.5 give 1.5 to 3.5.
bool RayMeets(const btDbvtVolume& box, const btVector3& rayFrom,
              const btBroadphaseRayCallback& callback, const btVector3& aabbMin,
              const btVector3& aabbMax) {
    // As the tree's ray test reads a leaf: the box grown by the swept shape's bounds.
    btVector3 bounds[2] = {box.Mins() - aabbMax, box.Maxs() - aabbMin};
    // btRayAabb2 needs somewhere to write the entry distance; only its yes or no is used.
    btScalar nearest = 1;
    return btRayAabb2(rayFrom, callback.m_rayDirectionInverse, callback.m_signs, bounds, nearest, 0,
                      callback.m_lambda_max);
}

}  // namespace

LayerBroadphase::LayerBroadphase(const Rules& rules) : rules_(rules) {}

// True for a shape's pair box means setAabb would only record the new bounds, so the caller may
// use SetLatestBounds instead and skip the rest.
bool LayerBroadphase::BoxHolds(const btDbvtVolume& box, const btVector3& aabbMin,
                               const btVector3& aabbMax) {
    return KeepsBox(box, btDbvtVolume::FromMM(aabbMin, aabbMax));
}

const btDbvtVolume& LayerBroadphase::PairBoxOf(const btBroadphaseProxy& proxy) {
    return static_cast<const Proxy&>(proxy).PairBox();
}

// Touches neither tree nor grid and looks for no pairs, so it suits only bounds that the kept box
// still holds.
void LayerBroadphase::SetLatestBounds(btBroadphaseProxy& proxy, const btVector3& aabbMin,
                                      const btVector3& aabbMax) {
    proxy.m_aabbMin = aabbMin;
    proxy.m_aabbMax = aabbMax;
}

// The layer's bit is set with its first shape and cleared by Vacate with its last, so the two
// calls must stay balanced. The layer must be below 64 to fit the mask.
void LayerBroadphase::Occupy(int layer) {
    if (shapesOnLayer_[static_cast<std::size_t>(layer)]++ == 0)
        occupiedLayers_ |= std::uint64_t{1} << layer;
}

void LayerBroadphase::Vacate(int layer) {
    if (--shapesOnLayer_[static_cast<std::size_t>(layer)] == 0)
        occupiedLayers_ &= ~(std::uint64_t{1} << layer);
}

LayerBroadphase::~LayerBroadphase() = default;

btBroadphaseProxy* LayerBroadphase::createProxy(const btVector3& aabbMin, const btVector3& aabbMax,
                                                int /*shapeType*/, void* userPtr,
                                                int collisionFilterGroup, int collisionFilterMask,
                                                btDispatcher* /*dispatcher*/) {
    auto owned = std::make_unique<Proxy>(aabbMin, aabbMax, userPtr, collisionFilterGroup,
                                         collisionFilterMask);
    Proxy& proxy = *owned;
    // Ids rise in order of creation, and PairUp sorts by them.
    proxy.m_uniqueId = ++nextUniqueId_;
    const int layer = rules_.LayerOfObject(userPtr);
    // A layer outside 0 to kAnyLayer - 1 lands in kAnyLayer, which LayerMayPair lets meet every
    // layer.
    proxy.layer = layer >= 0 && layer < kAnyLayer ? layer : kAnyLayer;
    Layer& home = layers_[static_cast<std::size_t>(proxy.layer)];
    const btDbvtVolume box = btDbvtVolume::FromMM(aabbMin, aabbMax);
    // The leaf holds a void pointer, so the proxy is first cast to btBroadphaseProxy, the type
    // TreeVisitor casts it back to. With two bases the addresses can differ.
    if (IsStaticGroup(collisionFilterGroup))
        proxy.leaf = home.statics.insert(box, static_cast<btBroadphaseProxy*>(&proxy));
    else
        home.moving.Insert(proxy, box);
    proxy.slot = proxies_.size();
    proxies_.push_back(std::move(owned));
    Occupy(proxy.layer);
    PairUp(proxy);
    return &proxy;
}

void LayerBroadphase::destroyProxy(btBroadphaseProxy* absProxy, btDispatcher* dispatcher) {
    auto* proxy = static_cast<Proxy*>(absProxy);
    Layer& home = layers_[static_cast<std::size_t>(proxy->layer)];
    if (proxy->leaf != nullptr)
        home.statics.remove(proxy->leaf);
    else
        home.moving.Remove(*proxy);
    Vacate(proxy->layer);
    // The pairs must go while the proxy still exists; pop_back below frees it.
    pairs_.removeOverlappingPairsContainingProxy(proxy, dispatcher);
    const std::size_t slot = proxy->slot;
    assert(proxies_[slot].get() == proxy);
    // With five proxies, removing slot 1 moves the one in slot 4 there and corrects its slot. The
    // last proxy needs no swap.
    if (slot + 1 != proxies_.size()) {
        std::swap(proxies_[slot], proxies_.back());
        proxies_[slot]->slot = slot;
    }
    proxies_.pop_back();
    pairsMayHaveParted_ = true;
}

void LayerBroadphase::setAabb(btBroadphaseProxy* absProxy, const btVector3& aabbMin,
                              const btVector3& aabbMax, btDispatcher* /*dispatcher*/) {
    auto* proxy = static_cast<Proxy*>(absProxy);
    Layer& home = layers_[static_cast<std::size_t>(proxy->layer)];
    const btDbvtVolume bounds = btDbvtVolume::FromMM(aabbMin, aabbMax);
    btDbvtVolume box;
    // The move is measured from the previous lower corner, so this must come before m_aabbMin is
    // overwritten.
    const bool renewed = NewBox(proxy->PairBox(), bounds, aabbMin - proxy->m_aabbMin, box);
    proxy->m_aabbMin = aabbMin;
    proxy->m_aabbMax = aabbMax;
    // Pairs depend on the boxes alone, so an unchanged box leaves them as they are.
    if (!renewed)
        return;
    if (proxy->leaf != nullptr)
        home.statics.update(proxy->leaf, box);
    else
        home.moving.Move(*proxy, box);
    pairsMayHaveParted_ = true;
    PairUp(*proxy);
}

// Gives the latest exact bounds, not the larger box that pairs are made from.
void LayerBroadphase::getAabb(btBroadphaseProxy* proxy, btVector3& aabbMin,
                              btVector3& aabbMax) const {
    aabbMin = proxy->m_aabbMin;
    aabbMax = proxy->m_aabbMax;
}

void LayerBroadphase::rayTest(const btVector3& rayFrom, const btVector3& rayTo,
                              btBroadphaseRayCallback& rayCallback, const btVector3& aabbMin,
                              const btVector3& aabbMax) {
    const auto process = [&](btBroadphaseProxy& proxy) { rayCallback.process(&proxy); };
    TreeVisitor visitor(process);
    for (Layer& layer : layers_) {
        // Moving shapes are tested one by one, without using the grid's cells; only the static
        // shapes get a tree search.
        for (ShapeGrid::Member* member : layer.moving.Members()) {
            if (RayMeets(member->Box(), rayFrom, rayCallback, aabbMin, aabbMax))
                process(static_cast<Proxy&>(*member));
        }
        const btDbvt& tree = layer.statics;
        if (!tree.empty()) {
            // rayStack_ is scratch space shared by all ray tests here, so a callback must not
            // start another one on this broadphase.
            tree.rayTestInternal(tree.m_root, rayFrom, rayTo, rayCallback.m_rayDirectionInverse,
                                 rayCallback.m_signs, rayCallback.m_lambda_max, aabbMin, aabbMax,
                                 rayStack_, visitor);
        }
    }
}

// Tests the stored boxes, so the callback may also get shapes whose exact bounds miss the given
// box. Layers and filter masks play no part.
void LayerBroadphase::aabbTest(const btVector3& aabbMin, const btVector3& aabbMax,
                               btBroadphaseAabbCallback& callback) {
    const btDbvtVolume box = btDbvtVolume::FromMM(aabbMin, aabbMax);
    const auto process = [&](btBroadphaseProxy& proxy) { callback.process(&proxy); };
    TreeVisitor visitor(process);
    for (Layer& layer : layers_) {
        layer.moving.ForEachOverlapping(
            box, [&](ShapeGrid::Member& member) { process(static_cast<Proxy&>(member)); });
        if (!layer.statics.empty())
            layer.statics.collideTV(layer.statics.m_root, box, visitor);
    }
}

void LayerBroadphase::calculateOverlappingPairs(btDispatcher* dispatcher) {
    for (Layer& layer : layers_) {
        // One small step of rebalancing per call spreads the tree's upkeep over many steps.
        if (!layer.statics.empty())
            layer.statics.optimizeIncremental(1);
    }
    if (pairsMayHaveParted_)
        DropPartedPairs(dispatcher);
    pairsMayHaveParted_ = false;
}

void LayerBroadphase::getBroadphaseAabb(btVector3& aabbMin, btVector3& aabbMax) const {
    bool any = false;
    btDbvtVolume bounds;
    const auto add = [&](const btDbvtVolume& box) {
        // The first box is copied, because `bounds` holds no meaningful values to merge with until
        // then.
        if (any) {
            Merge(bounds, box, bounds);
        } else {
            bounds = box;
            any = true;
        }
    };
    for (const Layer& layer : layers_) {
        for (const ShapeGrid::Member* member : layer.moving.Members())
            add(member->Box());
        if (!layer.statics.empty())
            add(layer.statics.m_root->volume);
    }
    // With no shapes at all the answer is a box of zero size at the origin.
    if (!any)
        bounds = btDbvtVolume::FromCR(btVector3(0, 0, 0), 0);
    aabbMin = bounds.Mins();
    aabbMax = bounds.Maxs();
}

bool LayerBroadphase::LayerMayPair(const Proxy& proxy, int layer) const {
    if (layer == kAnyLayer || proxy.layer == kAnyLayer)
        return true;
    return rules_.LayersTouch(proxy.layer, layer);
}

void LayerBroadphase::PairUp(Proxy& proxy) {
    const btDbvtVolume& box = proxy.PairBox();
    // Static shapes are asked about only by those whose mask takes them.
    const bool takesStatics = (proxy.m_collisionFilterMask & btBroadphaseProxy::StaticFilter) != 0;
    const auto pair = [&](btBroadphaseProxy& other) {
        // The proxy is already in its own tree or grid by now, so the search can find it too.
        if (&other != &proxy)
            pairs_.addOverlappingPair(&proxy, &other);
    };
    TreeVisitor visitor(pair);
    // Each turn clears the lowest set bit: with layers 0 and 2 occupied the mask goes from 101 to
    // 100 to 0 in binary, visiting 0 and then 2.
    for (std::uint64_t occupied = occupiedLayers_; occupied != 0; occupied &= occupied - 1) {
        const int index = std::countr_zero(occupied);
        Layer& layer = layers_[static_cast<std::size_t>(index)];
        if (!LayerMayPair(proxy, index))
            continue;
        if (!layer.moving.Empty()) {
            // found_ is a member reused between searches to save allocations, so each search has
            // to start by clearing it.
            found_.clear();
            layer.moving.ForEachOverlapping(box, [&](ShapeGrid::Member& member) {
                found_.push_back(&static_cast<Proxy&>(member));
            });
            // The grid meets shapes in the order of its cells; the pairs take
            // the order the shapes came in, wherever they stand.
            std::sort(found_.begin(), found_.end(),
                      [](const Proxy* a, const Proxy* b) { return a->m_uniqueId < b->m_uniqueId; });
            for (Proxy* other : found_)
                pair(*other);
        }
        if (takesStatics && !layer.statics.empty())
            layer.statics.collideTV(layer.statics.m_root, box, visitor);
    }
}

// Uses the same boxes as PairUp, so a pair lasts until the stored boxes part, even if the exact
// bounds parted earlier. Layer rules are not asked again here.
void LayerBroadphase::DropPartedPairs(btDispatcher* dispatcher) {
    btBroadphasePairArray& pairs = pairs_.getOverlappingPairArray();
    // The size is read afresh each turn, as every removal shortens the array.
    for (int i = 0; i < pairs.size();) {
        auto* a = static_cast<Proxy*>(pairs[i].m_pProxy0);
        auto* b = static_cast<Proxy*>(pairs[i].m_pProxy1);
        if (Intersect(a->PairBox(), b->PairBox())) {
            ++i;
            continue;
        }
        // The last pair takes this place; look at it next.
        pairs_.removeOverlappingPair(a, b, dispatcher);
    }
}

}  // namespace Engine
