#include "engine/physics/LayerBroadphase.h"

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>

#include <cassert>

namespace Engine {

struct LayerBroadphase::Proxy final : btBroadphaseProxy {
    Proxy(const btVector3& aabbMin, const btVector3& aabbMax, void* userPtr, int group, int mask)
        : btBroadphaseProxy(aabbMin, aabbMax, userPtr, group, mask) {}

    btDbvtNode* leaf = nullptr;
    int layer = 0;
    int tree = 0;
    std::size_t slot = 0;  // in proxies_
};

namespace {

btBroadphaseProxy* ProxyOf(const btDbvtNode* leaf) {
    return static_cast<btBroadphaseProxy*>(leaf->data);
}

// A moving box's leaf reaches this many of its latest moves ahead, so that a
// shape moving steadily renews its leaf only every few steps.
constexpr btScalar kStepsAhead = 12;

bool IsStaticGroup(int group) {
    return (group & btBroadphaseProxy::StaticFilter) != 0;
}

// Offers every leaf a tree query meets, but the querying one, as a pair.
struct PairCollector final : btDbvt::ICollide {
    PairCollector(btOverlappingPairCache& cache, btBroadphaseProxy& self)
        : pairs(cache), proxy(self) {}
    void Process(const btDbvtNode* leaf) override {
        btBroadphaseProxy* other = ProxyOf(leaf);
        if (other != &proxy)
            pairs.addOverlappingPair(&proxy, other);
    }
    btOverlappingPairCache& pairs;
    btBroadphaseProxy& proxy;
};

struct RayVisitor final : btDbvt::ICollide {
    explicit RayVisitor(btBroadphaseRayCallback& c) : callback(c) {}
    void Process(const btDbvtNode* leaf) override { callback.process(ProxyOf(leaf)); }
    btBroadphaseRayCallback& callback;
};

struct BoxVisitor final : btDbvt::ICollide {
    explicit BoxVisitor(btBroadphaseAabbCallback& c) : callback(c) {}
    void Process(const btDbvtNode* leaf) override { callback.process(ProxyOf(leaf)); }
    btBroadphaseAabbCallback& callback;
};

}  // namespace

LayerBroadphase::LayerBroadphase(const Rules& rules) : rules_(rules) {}

LayerBroadphase::~LayerBroadphase() = default;

btBroadphaseProxy* LayerBroadphase::createProxy(const btVector3& aabbMin, const btVector3& aabbMax,
                                                int /*shapeType*/, void* userPtr,
                                                int collisionFilterGroup, int collisionFilterMask,
                                                btDispatcher* /*dispatcher*/) {
    auto owned =
        std::make_unique<Proxy>(aabbMin, aabbMax, userPtr, collisionFilterGroup, collisionFilterMask);
    Proxy& proxy = *owned;
    proxy.m_uniqueId = ++nextUniqueId_;
    const int layer = rules_.LayerOfObject(userPtr);
    proxy.layer = layer >= 0 && layer < kAnyLayer ? layer : kAnyLayer;
    proxy.tree = TreeOf(proxy.layer, IsStaticGroup(collisionFilterGroup));
    proxy.leaf = trees_[static_cast<std::size_t>(proxy.tree)].insert(
        btDbvtVolume::FromMM(aabbMin, aabbMax), &proxy);
    proxy.slot = proxies_.size();
    proxies_.push_back(std::move(owned));
    PairUp(proxy);
    return &proxy;
}

void LayerBroadphase::destroyProxy(btBroadphaseProxy* absProxy, btDispatcher* dispatcher) {
    auto* proxy = static_cast<Proxy*>(absProxy);
    trees_[static_cast<std::size_t>(proxy->tree)].remove(proxy->leaf);
    pairs_.removeOverlappingPairsContainingProxy(proxy, dispatcher);
    const std::size_t slot = proxy->slot;
    assert(proxies_[slot].get() == proxy);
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
    btDbvt& tree = trees_[static_cast<std::size_t>(proxy->tree)];
    btDbvtVolume box = btDbvtVolume::FromMM(aabbMin, aabbMax);
    bool grew = true;
    if (Intersect(proxy->leaf->volume, box)) {
        // A small move stays inside the enlarged leaf and changes no pairs.
        const btVector3 ahead = (aabbMin - proxy->m_aabbMin) * kStepsAhead;
        grew = tree.update(proxy->leaf, box, ahead, gDbvtMargin);
    } else {
        tree.update(proxy->leaf, box);
    }
    proxy->m_aabbMin = aabbMin;
    proxy->m_aabbMax = aabbMax;
    if (grew) {
        pairsMayHaveParted_ = true;
        PairUp(*proxy);
    }
}

void LayerBroadphase::getAabb(btBroadphaseProxy* proxy, btVector3& aabbMin,
                              btVector3& aabbMax) const {
    aabbMin = proxy->m_aabbMin;
    aabbMax = proxy->m_aabbMax;
}

void LayerBroadphase::rayTest(const btVector3& rayFrom, const btVector3& rayTo,
                              btBroadphaseRayCallback& rayCallback, const btVector3& aabbMin,
                              const btVector3& aabbMax) {
    RayVisitor visitor(rayCallback);
    for (const btDbvt& tree : trees_) {
        if (tree.empty())
            continue;
        tree.rayTestInternal(tree.m_root, rayFrom, rayTo, rayCallback.m_rayDirectionInverse,
                             rayCallback.m_signs, rayCallback.m_lambda_max, aabbMin, aabbMax,
                             rayStack_, visitor);
    }
}

void LayerBroadphase::aabbTest(const btVector3& aabbMin, const btVector3& aabbMax,
                               btBroadphaseAabbCallback& callback) {
    BoxVisitor visitor(callback);
    const btDbvtVolume box = btDbvtVolume::FromMM(aabbMin, aabbMax);
    for (const btDbvt& tree : trees_) {
        if (!tree.empty())
            tree.collideTV(tree.m_root, box, visitor);
    }
}

void LayerBroadphase::calculateOverlappingPairs(btDispatcher* dispatcher) {
    for (btDbvt& tree : trees_) {
        if (!tree.empty())
            tree.optimizeIncremental(1);
    }
    if (pairsMayHaveParted_)
        DropPartedPairs(dispatcher);
    pairsMayHaveParted_ = false;
}

void LayerBroadphase::getBroadphaseAabb(btVector3& aabbMin, btVector3& aabbMax) const {
    bool any = false;
    btDbvtVolume bounds;
    for (const btDbvt& tree : trees_) {
        if (tree.empty())
            continue;
        if (any) {
            Merge(bounds, tree.m_root->volume, bounds);
        } else {
            bounds = tree.m_root->volume;
            any = true;
        }
    }
    if (!any)
        bounds = btDbvtVolume::FromCR(btVector3(0, 0, 0), 0);
    aabbMin = bounds.Mins();
    aabbMax = bounds.Maxs();
}

int LayerBroadphase::LeafCount() const {
    int leaves = 0;
    for (const btDbvt& tree : trees_)
        leaves += tree.m_leaves;
    return leaves;
}

bool LayerBroadphase::TreeMayPair(const Proxy& proxy, int tree) const {
    if (trees_[static_cast<std::size_t>(tree)].empty())
        return false;
    const bool treeIsStatic = tree % 2 == 1;
    // Static shapes are asked about only by those whose mask takes them.
    if (treeIsStatic && (proxy.m_collisionFilterMask & btBroadphaseProxy::StaticFilter) == 0)
        return false;
    const int layer = tree / 2;
    if (layer == kAnyLayer || proxy.layer == kAnyLayer)
        return true;
    return rules_.LayersTouch(proxy.layer, layer);
}

void LayerBroadphase::PairUp(Proxy& proxy) {
    PairCollector collector(pairs_, proxy);
    for (int tree = 0; tree < kTreeCount; ++tree) {
        if (!TreeMayPair(proxy, tree))
            continue;
        const btDbvt& other = trees_[static_cast<std::size_t>(tree)];
        other.collideTV(other.m_root, proxy.leaf->volume, collector);
    }
}

void LayerBroadphase::DropPartedPairs(btDispatcher* dispatcher) {
    btBroadphasePairArray& pairs = pairs_.getOverlappingPairArray();
    for (int i = 0; i < pairs.size();) {
        auto* a = static_cast<Proxy*>(pairs[i].m_pProxy0);
        auto* b = static_cast<Proxy*>(pairs[i].m_pProxy1);
        if (Intersect(a->leaf->volume, b->leaf->volume)) {
            ++i;
            continue;
        }
        // The last pair takes this place; look at it next.
        pairs_.removeOverlappingPair(a, b, dispatcher);
    }
}

}  // namespace Engine
