/*
 * Builds objects from parsed templates and keeps returned ones inactive for reuse. `kept_` is
 * ordered oldest first across all asset names: Unspawn appends, Spawn searches from the back, and
 * eviction takes from the front. Kept instances can be destroyed elsewhere, so they are held as
 * Refs and dead entries are dropped before reuse or capacity checks. Parsed templates are cached
 * separately and outlive ReleaseAll.
 */
#include "framework/instance/TemplateInstancePool.h"

#include "engine/scene/Document.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "framework/core/Log.h"

#include <algorithm>

namespace Framework {
namespace {

void DestroyInstance(const Engine::Ref<Engine::GameObject>& instance) {
    Engine::GameObject* object = instance.Get();
    if (object != nullptr && !object->IsDestroying())
        Engine::World::Get().Destroy(*object);
}

}  // namespace

// Unspawn stamps instances with this clock, so the `now` given to Update and ReleaseExpired must
// come from the same one. It reads 0 when there is no world.
double PoolClockNow() {
    const Engine::World* world = Engine::World::Find();
    return world != nullptr ? world->GetTime().time : 0.0;
}

TemplateInstancePool::TemplateInstancePool() = default;
TemplateInstancePool::~TemplateInstancePool() = default;

const Engine::Document* TemplateInstancePool::ParsedTemplate(const std::string& assetName,
                                                             std::string_view text,
                                                             std::string& error) {
    // On a hit `text` is ignored, so changed text under the same asset name has no effect.
    // Failures are not cached and are parsed again next time.
    if (const auto it = templates_.find(assetName); it != templates_.end())
        return it->second.get();
    std::string parseError;
    std::unique_ptr<Engine::Document> doc = Engine::Document::Parse(text, &parseError);
    if (!doc) {
        error = "template is not valid JSON: " + parseError;
        return nullptr;
    }
    const Engine::DocumentNode objects = doc->Objects();
    if (!objects.IsArray() || objects.Size() != 1 || !objects.At(0).IsObject()) {
        error = "template must hold exactly one root object in \"objects\"";
        return nullptr;
    }
    // Taken before the move; the document lives on the heap, so the pointer stays valid as the map
    // grows.
    const Engine::Document* parsed = doc.get();
    templates_.emplace(assetName, std::move(doc));
    return parsed;
}

Engine::GameObject* TemplateInstancePool::Instantiate(const std::string& assetName,
                                                      std::string_view text,
                                                      Engine::Transform& parent,
                                                      std::string& error) {
    const Engine::Document* doc = ParsedTemplate(assetName, text, error);
    if (doc == nullptr)
        return nullptr;
    const std::vector<Engine::GameObject*> roots =
        Engine::InstantiateObjects(doc->Objects(), nullptr, &parent, assetName);
    if (roots.size() != 1 || roots[0] == nullptr) {
        error = "template built no root object";
        return nullptr;
    }
    return roots[0];
}

// Returns null when nothing is kept for the asset. A reused object is not reactivated here; that
// is left to the caller.
Engine::GameObject* TemplateInstancePool::Spawn(const std::string& assetName) {
    DropGone();
    // The most recently kept instance first: it is the likeliest to be warm.
    for (auto it = kept_.rbegin(); it != kept_.rend(); ++it) {
        if (it->assetName != assetName)
            continue;
        Engine::GameObject* object = it->instance.Get();
        // Converts the reverse iterator to a forward one for the same element: with three kept and
        // `it` at the last, it.base() is end and std::next(it).base() is index 2.
        kept_.erase(std::next(it).base());
        return object;
    }
    return nullptr;
}

void TemplateInstancePool::Unspawn(const std::string& assetName, Engine::GameObject& instance) {
    if (instance.IsDestroying())
        return;
    DropGone();
    // Zero capacity must be handled before the loop below, which would otherwise call front() on
    // an empty vector.
    if (capacity_ <= 0) {
        Engine::World::Get().Destroy(instance);
        return;
    }
    // Makes room before adding: at capacity 2 with two kept, the oldest is destroyed and the
    // newcomer brings the count back to 2.
    while (kept_.size() >= static_cast<std::size_t>(capacity_)) {
        DestroyInstance(kept_.front().instance);
        kept_.erase(kept_.begin());
    }
    instance.SetActive(false);
    kept_.push_back({assetName, Engine::Ref<Engine::GameObject>(&instance), PoolClockNow()});
}

void TemplateInstancePool::Update(double now) {
    // Expiry is checked only once per interval, so an instance can stay somewhat longer than
    // `expireTime_`.
    if (now - lastRelease_ < autoReleaseInterval_)
        return;
    lastRelease_ = now;
    ReleaseExpired(now);
}

void TemplateInstancePool::ReleaseExpired(double now) {
    std::erase_if(kept_, [&](const Kept& k) {
        // With an expire time of 60, an instance kept at 100 survives at 159 and is destroyed at
        // 160.
        if (now - k.keptAt < expireTime_)
            return false;
        DestroyInstance(k.instance);
        return true;
    });
}

void TemplateInstancePool::ReleaseAll() {
    for (const Kept& k : kept_)
        DestroyInstance(k.instance);
    kept_.clear();
}

void TemplateInstancePool::DropGone() {
    // IsNone has to be tested first, because the second test dereferences the Ref.
    std::erase_if(kept_,
                  [](const Kept& k) { return k.instance.IsNone() || k.instance->IsDestroying(); });
}

// May include instances destroyed elsewhere until the next DropGone.
std::size_t TemplateInstancePool::Count() const {
    return kept_.size();
}

std::size_t TemplateInstancePool::Count(const std::string& assetName) const {
    return static_cast<std::size_t>(std::count_if(
        kept_.begin(), kept_.end(), [&](const Kept& k) { return k.assetName == assetName; }));
}

void TemplateInstancePool::SetCapacity(int capacity) {
    // Clamping keeps a negative capacity from becoming a huge size_t in the loop. Dead entries go
    // first so they don't cost live instances their place.
    capacity_ = capacity < 0 ? 0 : capacity;
    DropGone();
    while (kept_.size() > static_cast<std::size_t>(capacity_)) {
        DestroyInstance(kept_.front().instance);
        kept_.erase(kept_.begin());
    }
}

// Tries the path below `owner`, then the whole path as an object name in the scenes, then a child
// called `defaultName`, and creates that child last. Later calls with the same owner therefore
// reuse the default child.
Engine::Transform& FindOrMakeInstanceRoot(Engine::Transform& owner, const std::string& path,
                                          std::string_view defaultName, std::string_view what) {
    Engine::Transform* found = nullptr;
    if (!path.empty()) {
        found = owner.Find(path);
        if (found == nullptr) {
            if (Engine::GameObject* o = Engine::World::Get().Scenes().FindObjectByName(path))
                found = &o->GetTransform();
        }
        if (found == nullptr)
            Log::Warning("{0} instance root '{1}' is not found; using '{2}'.", what, path,
                         defaultName);
    }
    if (found == nullptr)
        found = owner.Find(defaultName);
    if (found == nullptr)
        found = &Engine::GameObject::Create(std::string(defaultName), &owner).GetTransform();
    return *found;
}

}  // namespace Framework
