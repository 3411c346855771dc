/*
 * Holds the loaded scenes in search order and answers finds over them. Unloading has two steps:
 * UnloadScene has the world destroy the objects and queues the scene, and RunPendingUnloads later
 * removes it and calls back. Finds by name and tag walk the trees depth-first. Finds by type start
 * from the components the world has indexed, give each one a path of indices, and sort by these
 * paths to get the order in which such a walk would have met them.
 */
#include "engine/scene/SceneManager.h"

#include "engine/scene/World.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace Engine {

SceneManager::SceneManager(World& world) : world_(world) {}

SceneManager::~SceneManager() {
    UnloadAll();
}

Scene& SceneManager::CreateScene(std::string name, std::string path) {
    scenes_.push_back(std::make_unique<Scene>(std::move(name), std::move(path)));
    Scene& scene = *scenes_.back();
    if (active_ == nullptr)
        active_ = &scene;
    // The kept scene stays last, so that finds search the loaded scenes first.
    if (kept_ != nullptr) {
        auto it = std::find_if(scenes_.begin(), scenes_.end(),
                               [&](const auto& s) { return s.get() == kept_; });
        // Turns [A, kept, new] into [A, new, kept]. Only the owning pointers move, so `scene`
        // stays valid. While the kept scene itself is being created kept_ is still null, and it is
        // last already.
        std::rotate(it, it + 1, scenes_.end());
    }
    return scene;
}

Scene* SceneManager::FindSceneByPath(std::string_view path) const {
    for (const auto& s : scenes_) {
        // A scene waiting to be unloaded counts as gone, so IsLoaded() is false for its path even
        // before the end of the frame.
        if (s->Path() == path &&
            std::none_of(pendingUnloads_.begin(), pendingUnloads_.end(),
                         [&](const PendingUnload& p) { return p.scene == s.get(); }))
            return s.get();
    }
    return nullptr;
}

Scene* SceneManager::FindSceneByName(std::string_view name) const {
    for (const auto& s : scenes_) {
        if (s->Name() == name)
            return s.get();
    }
    return nullptr;
}

void SceneManager::UnloadScene(Scene& scene, std::function<void()> done) {
    // A scene is queued once: a repeated request is ignored together with its `done`.
    for (const PendingUnload& p : pendingUnloads_) {
        if (p.scene == &scene)
            return;
    }
    // Every object stops running hooks from now on.
    for (GameObject* root : scene.RootObjects())
        world_.Destroy(*root);
    pendingUnloads_.push_back({&scene, std::move(done)});
}

void SceneManager::RunPendingUnloads() {
    // The queue is moved out first, so that a `done` that unloads another scene adds to a fresh
    // list and not to the one being looped over. That scene waits for the next run.
    auto pending = std::move(pendingUnloads_);
    pendingUnloads_.clear();
    for (PendingUnload& p : pending) {
        UnloadSceneImmediate(*p.scene);
        if (p.done)
            p.done();
    }
}

void SceneManager::UnloadSceneImmediate(Scene& scene) {
    // RootObjects() returns a copy, so the loop does not depend on the scene's own list while
    // roots are being destroyed.
    for (GameObject* root : scene.RootObjects())
        world_.DestroyImmediate(*root);
    // Both pointers are cleared before the scene is freed below, or they would be left dangling.
    // `scene` itself must not be used after the erase.
    if (active_ == &scene)
        active_ = nullptr;
    if (kept_ == &scene)
        kept_ = nullptr;
    std::erase_if(scenes_, [&](const auto& s) { return s.get() == &scene; });
    // The oldest loaded scene takes over as the active one, but never the kept scene. As that one
    // stays last, it is in front only when it is alone, and then active_ stays null.
    if (active_ == nullptr && !scenes_.empty() && scenes_.front().get() != kept_)
        active_ = scenes_.front().get();
}

void SceneManager::UnloadAll() {
    while (!scenes_.empty())
        UnloadSceneImmediate(*scenes_.back());
    // The scenes these entries point to are gone, so the entries are dropped without calling
    // `done`.
    pendingUnloads_.clear();
}

void SceneManager::KeepAcrossLoads(GameObject& object) {
    // Only roots can be handed from scene to scene, so a nested object is first cut loose from its
    // parent.
    if (object.GetTransform().Parent() != nullptr)
        object.GetTransform().SetParent(nullptr);
    if (kept_ == nullptr) {
        // CreateScene makes the new scene active when there is no active one. Putting the old
        // value back, null included, keeps the kept scene from becoming active that way.
        Scene* previousActive = active_;
        kept_ = &CreateScene("DontDestroyOnLoad");
        active_ = previousActive != nullptr ? previousActive : nullptr;
    }
    if (object.GetScene() == kept_)
        return;
    Scene* from = object.GetScene();
    // When the scene does not hold the object as a root, TakeRoot gives null and nothing moves.
    // Otherwise AddRoot also updates the scene pointer of everything below the object.
    std::unique_ptr<GameObject> owned = from != nullptr ? from->TakeRoot(object) : nullptr;
    if (owned)
        kept_->AddRoot(std::move(owned));
}

// Returns true as soon as a visit does, and false after a full walk. The stack holds plain
// pointers, so a visit must leave the objects still waiting on it alive.
bool SceneManager::ForEachObjectUntil(const std::function<bool(GameObject&)>& visit,
                                      bool includeInactive) const {
    std::vector<GameObject*> stack;
    for (const auto& scene : scenes_) {
        const auto roots = scene->RootObjects();
        // Pushed in reverse, so that the first root is popped first; the children below are
        // treated the same way. A root A with children B and C is visited as A, B, C.
        for (auto it = roots.rbegin(); it != roots.rend(); ++it)
            stack.push_back(*it);
        while (!stack.empty()) {
            GameObject* o = stack.back();
            stack.pop_back();
            // Skipping an object here also skips everything below it, as its children are never
            // pushed.
            if (o->IsDestroying())
                continue;
            if (!includeInactive && !o->ActiveInHierarchy())
                continue;
            if (visit(*o))
                return true;
            const auto& children = o->GetTransform().Children();
            for (auto c = children.rbegin(); c != children.rend(); ++c)
                stack.push_back(&(*c)->GetGameObject());
        }
    }
    return false;
}

const ComponentIndex& SceneManager::AttachedComponents() const {
    return world_.AttachedComponents();
}

namespace {
// Where a walk of the loaded scenes meets a component: the object's scene, its
// root's place in that scene and each child index below it (a stretch of a
// store shared by every position of one search, so that a search allocates
// once rather than once per component); then the component's place in its
// object.
struct WalkPosition {
    // An offset and not an iterator, because the shared store may reallocate while later paths are
    // added.
    std::size_t pathBegin = 0;
    std::size_t pathLength = 0;
    std::size_t componentIndex = 0;
    Component* component = nullptr;
};

// Gives the size of the range when the item is not in it, which callers use as "not found". Taking
// the address of the dereferenced entry lets it work on plain and owning pointers alike.
template <class Range, class Item>
std::size_t IndexOf(const Range& range, const Item* item) {
    std::size_t i = 0;
    for (const auto& entry : range) {
        if (&*entry == item)
            return i;
        ++i;
    }
    return i;
}

// Each child's index among its siblings. A search for a type that a crowd
// has meets every member of the crowd under one parent: the parent's
// children are counted off once, not once per member.
class SiblingIndices {
public:
    // The child must have a parent. The indices are kept from the first count, so an instance is
    // good only while the hierarchy stays unchanged, as within a single search.
    std::size_t Of(const Transform& child) {
        const Transform& parent = *child.Parent();
        const std::vector<Transform*>& siblings = parent.Children();
        // Short lists are scanned directly. For 1000 siblings, scanning for each would take about
        // 500,000 steps, against 1000 insertions and 1000 lookups here.
        if (siblings.size() <= kCountedOffFrom)
            return IndexOf(siblings, &child);
        // The insertion succeeds only the first time a parent is seen, so its children are counted
        // off once.
        if (countedOff_.insert(&parent).second) {
            for (std::size_t i = 0; i < siblings.size(); ++i)
                indices_.emplace(siblings[i], i);
        }
        const auto found = indices_.find(&child);
        return found != indices_.end() ? found->second : siblings.size();
    }

private:
    static constexpr std::size_t kCountedOffFrom = 16;
    std::unordered_set<const Transform*> countedOff_;
    std::unordered_map<const Transform*, std::size_t> indices_;
};
}  // namespace

std::vector<Component*> SceneManager::FindableInWalkOrder(const std::vector<Component*>& candidates,
                                                          bool includeInactive) const {
    std::vector<WalkPosition> positions;
    positions.reserve(candidates.size());
    std::vector<std::size_t> paths;
    SiblingIndices siblings;
    // Appends the object's path, leaf first; false when a walk would not
    // reach it. A walk skips destroying objects and, unless told otherwise,
    // inactive ones, with everything below them.
    const auto appendPath = [&](const GameObject& object) {
        // Climbs from the object to its root, so one inactive or destroying ancestor is enough to
        // rule the object out.
        const GameObject* o = &object;
        for (;;) {
            if (o->IsDestroying() || (!includeInactive && !o->ActiveInHierarchy()))
                return false;
            const Transform* parent = o->GetTransform().Parent();
            if (parent == nullptr)
                break;
            paths.push_back(siblings.Of(o->GetTransform()));
            o = &parent->GetGameObject();
        }
        const Scene* scene = o->GetScene();
        const std::size_t sceneIndex = scene != nullptr ? IndexOf(scenes_, scene) : scenes_.size();
        if (sceneIndex == scenes_.size())
            return false;
        // Only the order of these numbers matters, so the slot will do, and the search leaves the
        // scene's list as it is.
        const std::size_t rootIndex = scene->RootSlotOf(*o);
        if (rootIndex == scene->roots_.size())
            return false;
        paths.push_back(rootIndex);
        paths.push_back(sceneIndex);
        return true;
    };
    for (Component* c : candidates) {
        if (c->IsDestroying())
            continue;
        WalkPosition position;
        position.component = c;
        position.componentIndex = IndexOf(c->GetGameObject().Components(), c);
        position.pathBegin = paths.size();
        if (!appendPath(c->GetGameObject())) {
            // Drops the part of the path added before the climb failed, so that the store holds
            // only paths in use.
            paths.resize(position.pathBegin);
            continue;
        }
        position.pathLength = paths.size() - position.pathBegin;
        // This path is the last in the store, so reversing up to the end touches no other. Leaf
        // first [2, 0, 1] becomes [1, 0, 2]: scene 1, root 0, child 2.
        std::reverse(paths.begin() + static_cast<std::ptrdiff_t>(position.pathBegin), paths.end());
        positions.push_back(position);
    }
    // A parent's path is a prefix of its children's, so it comes first.
    const auto walkOrder = [&paths](const WalkPosition& a, const WalkPosition& b) {
        const auto pathA = paths.begin() + static_cast<std::ptrdiff_t>(a.pathBegin);
        const auto pathB = paths.begin() + static_cast<std::ptrdiff_t>(b.pathBegin);
        const auto lengthA = static_cast<std::ptrdiff_t>(a.pathLength);
        const auto lengthB = static_cast<std::ptrdiff_t>(b.pathLength);
        // Paths sort as [0, 1], [0, 1, 3], [0, 2]. Equal paths mean the same object, and then the
        // component's place in it decides.
        if (!std::equal(pathA, pathA + lengthA, pathB, pathB + lengthB))
            return std::lexicographical_compare(pathA, pathA + lengthA, pathB, pathB + lengthB);
        return a.componentIndex < b.componentIndex;
    };
    std::sort(positions.begin(), positions.end(), walkOrder);
    std::vector<Component*> found;
    found.reserve(positions.size());
    for (const WalkPosition& p : positions)
        found.push_back(p.component);
    return found;
}

void SceneManager::ForEachObject(const std::function<void(GameObject&)>& visit,
                                 bool includeInactive) const {
    ForEachObjectUntil(
        [&](GameObject& o) {
            visit(o);
            return false;
        },
        includeInactive);
}

GameObject* SceneManager::FindObjectByName(std::string_view name) const {
    // A name with a slash is always taken as a path, so an object whose own name contains one is
    // not found by it.
    if (name.find('/') != std::string_view::npos) {
        const std::size_t slash = name.find('/');
        const std::string_view rootName = name.substr(0, slash);
        const std::string_view rest = name.substr(slash + 1);
        for (const auto& scene : scenes_) {
            for (GameObject* root : scene->RootObjects()) {
                if (root->Name() != rootName || !root->ActiveInHierarchy() || root->IsDestroying())
                    continue;
                // "UI/Panel/Title" looks for "Panel/Title" below each active root named "UI". When
                // one root has no active match, the next root of that name is tried.
                if (Transform* t = root->GetTransform().Find(rest)) {
                    if (t->GetGameObject().ActiveInHierarchy())
                        return &t->GetGameObject();
                }
            }
        }
        return nullptr;
    }
    GameObject* found = nullptr;
    ForEachObjectUntil(
        [&](GameObject& o) {
            if (o.Name() != name)
                return false;
            found = &o;
            return true;
        },
        false);
    return found;
}

GameObject* SceneManager::FindObjectWithTag(std::string_view tag) const {
    GameObject* found = nullptr;
    ForEachObjectUntil(
        [&](GameObject& o) {
            if (o.Tag() != tag)
                return false;
            found = &o;
            return true;
        },
        false);
    return found;
}

// Unlike FindObjectWithTag this walks to the end, and the result is in walk order.
std::vector<GameObject*> SceneManager::FindObjectsWithTag(std::string_view tag) const {
    std::vector<GameObject*> found;
    ForEachObject(
        [&](GameObject& o) {
            if (o.Tag() == tag)
                found.push_back(&o);
        },
        false);
    return found;
}

}  // namespace Engine
