/*
 * Keeps a tree of local poses and works out world poses only when they are read. A setter that
 * changes something raises the transform's own version and marks its world pose and those below it
 * dirty; a later read refreshes the ancestors first, then caches the result. Watchers form a
 * linked list on the transform they watch, and those that want moves are told just before a clean
 * pose goes dirty. Reparenting moves the owning pointer along with the tree link, then brings
 * scene, version and active state into line.
 */
#include "engine/scene/Transform.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

#include <algorithm>

namespace Engine {

namespace {
std::uint64_t hierarchyEpoch = 1;
}  // namespace

std::uint64_t Transform::HierarchyEpoch() {
    return hierarchyEpoch;
}

Transform::~Transform() {
    // Unwatch takes out the head each time, so the loop ends with no watcher still pointing here.
    while (watchers_ != nullptr)
        Unwatch(*watchers_);
}

void Transform::Watch(Watcher& watcher, bool moves) const {
    // A move is told only to a pose that was read since the last one.
    UpdateWorld();
    if (watcher.watched_ == this && watcher.movesToo_ == moves)
        return;
    // A watcher has a single next_ and so can sit in only one list. It leaves the old one before
    // it joins here, also when only `moves` differs.
    watcher.StopWatching();
    watcher.watched_ = this;
    watcher.movesToo_ = moves;
    watcher.next_ = watchers_;
    watchers_ = &watcher;
    movesWatched_ = movesWatched_ || moves;
}

void Transform::Unwatch(Watcher& watcher) const {
    if (watcher.watched_ != this)
        return;
    for (Watcher** link = &watchers_; *link != nullptr; link = &(*link)->next_) {
        if (*link == &watcher) {
            *link = watcher.next_;
            break;
        }
    }
    watcher.watched_ = nullptr;
    watcher.next_ = nullptr;
    // The flag may have been set for the watcher just removed, so it is worked out again from
    // those that stay.
    movesWatched_ = false;
    for (const Watcher* other = watchers_; other != nullptr; other = other->next_)
        movesWatched_ = movesWatched_ || other->movesToo_;
}

void Transform::Watcher::StopWatching() {
    if (watched_ != nullptr)
        watched_->Unwatch(*this);
}

void Transform::TellWatchers(bool ofAMove) const {
    for (Watcher* watcher = watchers_; watcher != nullptr; watcher = watcher->next_) {
        if (watcher->movesToo_ || !ofAMove)
            watcher->OnWatchedChange();
    }
}

Transform* Transform::GetChild(std::size_t index) const {
    return index < children_.size() ? children_[index] : nullptr;
}

std::size_t Transform::SiblingIndex() const {
    if (parent_ == nullptr) {
        Scene* scene = GetGameObject().GetScene();
        // This may close holes in the scene's root list, which renumbers slots but keeps the
        // order.
        return scene == nullptr ? 0 : scene->RootIndexOf(GetGameObject());
    }
    const auto& siblings = parent_->children_;
    return static_cast<std::size_t>(std::find(siblings.begin(), siblings.end(), this) -
                                    siblings.begin());
}

void Transform::SetSiblingIndex(std::size_t index) {
    if (parent_ == nullptr)
        return;
    // children_ and ownedChildren_ run in the same order, so one index serves both and each change
    // must be made to both.
    auto& siblings = parent_->children_;
    auto& owned = parent_->GetGameObject().ownedChildren_;
    const std::size_t from = SiblingIndex();
    // An index past the end means the last place.
    index = std::min(index, siblings.size() - 1);
    if (from == index)
        return;
    auto ownedPtr = std::move(owned[from]);
    owned.erase(owned.begin() + static_cast<std::ptrdiff_t>(from));
    siblings.erase(siblings.begin() + static_cast<std::ptrdiff_t>(from));
    // The index counts places after the removal: moving A from 0 to 2 in A B C D gives B C A D.
    owned.insert(owned.begin() + static_cast<std::ptrdiff_t>(index), std::move(ownedPtr));
    siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(index), this);
}

Transform& Transform::Root() {
    Transform* t = this;
    while (t->parent_ != nullptr)
        t = t->parent_;
    return *t;
}

bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t != nullptr; t = t->parent_) {
        if (t == &ancestor)
            return true;
    }
    return false;
}

void Transform::SetParent(Transform* parent, bool keepWorldPose) {
    if (parent == parent_)
        return;
    // IsChildOf counts a transform as its own child, so this also stops one from becoming its own
    // parent.
    if (parent != nullptr && parent->IsChildOf(*this))
        return;  // would make a cycle
    // Read while the old ancestors are still linked, since both are worked out through parent_.
    const Vec3 worldPosition = Position();
    const Quat worldRotation = Rotation();
    GameObject& self = GetGameObject();

    // Take ownership out of the old place.
    std::unique_ptr<GameObject> owned;
    if (parent_ != nullptr) {
        auto& oldOwned = parent_->GetGameObject().ownedChildren_;
        auto& oldChildren = parent_->children_;
        for (auto it = oldOwned.begin(); it != oldOwned.end(); ++it) {
            if (it->get() == &self) {
                owned = std::move(*it);
                oldOwned.erase(it);
                break;
            }
        }
        std::erase(oldChildren, this);
    } else if (self.GetScene() != nullptr) {
        owned = self.GetScene()->TakeRoot(self);
    }
    if (!owned)
        return;

    // The version must not fall with a new line of ancestors: it takes the
    // old line's along.
    ownVersion_ += parent_ != nullptr ? parent_->Version() : 0;
    // An own version of 3 below a parent at 5 read as 8. It is now 8 by itself, so below a new
    // parent at 2 it reads as 10 and has not fallen.
    parent_ = parent;
    ++hierarchyEpoch;
    if (parent != nullptr) {
        parent->children_.push_back(this);
        parent->GetGameObject().ownedChildren_.push_back(std::move(owned));
        Scene* scene = parent->GetGameObject().GetScene();
        // Each object stores its own scene pointer, so the whole subtree has to be updated.
        std::vector<Transform*> stack{this};
        while (!stack.empty()) {
            Transform* t = stack.back();
            stack.pop_back();
            t->GetGameObject().scene_ = scene;
            for (Transform* c : t->children_)
                stack.push_back(c);
        }
    } else if (self.GetScene() != nullptr) {
        self.GetScene()->AddRoot(std::move(owned));
    }

    // Only position and rotation are kept. The local scale stays as it is, so the world scale may
    // change under the new parent.
    if (keepWorldPose) {
        SetPosition(worldPosition);
        SetRotation(worldRotation);
    }
    // The world pose now hangs on new ancestors, whatever the local values:
    // the caches below must learn of their moves from now on.
    MarkDirty();
    // Needs parent_ to be the new parent already, as it reads that object's active state.
    self.RefreshActiveInHierarchy();
}

// Takes the first child that matches each part and does not back up: with two children named A,
// "A/B" looks only below the first. An empty path gives null, and one trailing slash makes no
// difference.
Transform* Transform::Find(std::string_view path) const {
    const Transform* current = this;
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (const Transform* child : current->children_) {
            if (child->GetGameObject().Name() == part) {
                next = child;
                break;
            }
        }
        if (next == nullptr)
            return nullptr;
        current = next;
        if (slash == std::string_view::npos)
            break;
        path.remove_prefix(slash + 1);
    }
    return current == this ? nullptr : const_cast<Transform*>(current);
}

// Looks among the direct children before going deeper. With children A and X, where A also holds
// an X, the direct X is returned.
Transform* Transform::FindDescendant(std::string_view name) const {
    if (Transform* direct = Find(name))
        return direct;
    for (const Transform* child : children_) {
        if (Transform* found = child->FindDescendant(name))
            return found;
    }
    return nullptr;
}

void Transform::MarkDirty() {
    ++ownVersion_;
    InvalidateWorld();
}

// Moves happen many times a frame (every follower of a crowd, bones of every
// posed character); the recursion goes only as far as the caches that are
// still clean and needs no allocation.
void Transform::InvalidateWorld() const {
    // Only the first move after a read is told; later ones find dirty_ set until the pose is read
    // again.
    if (movesWatched_ && !dirty_) [[unlikely]]
        TellWatchers(true);
    dirty_ = true;
    // A child that refreshes its pose sets this flag on its parent, so while it is clear no child
    // is clean and the walk can stop.
    if (!childrenMayBeClean_)
        return;
    childrenMayBeClean_ = false;
    for (const Transform* c : children_) {
        if (!c->dirty_)
            c->InvalidateWorld();
    }
}

void Transform::UpdateWorld() const {
    if (!dirty_)
        return;
    if (parent_ == nullptr) {
        worldPosition_ = localPosition_;
        worldRotation_ = localRotation_;
        worldScale_ = localScale_;
        cachedVersion_ = ownVersion_;
    } else {
        // The parent goes first, as the lines below read its cached values directly.
        parent_->UpdateWorld();
        worldPosition_ = parent_->worldPosition_ +
                         parent_->worldRotation_ * Scale(parent_->worldScale_, localPosition_);
        worldRotation_ = parent_->worldRotation_ * localRotation_;
        worldScale_ = Scale(parent_->worldScale_, localScale_);
        cachedVersion_ = ownVersion_ + parent_->cachedVersion_;
        // Without this the parent's next move would pass over this clean child and leave it with a
        // stale pose.
        parent_->childrenMayBeClean_ = true;
    }
    dirty_ = false;
}

// The sum of the own versions from here up to the root: 2 below 5 below 1 gives 8. A change above
// marks this cache dirty, so a clean one is current. A dirty one is added up without refreshing
// any pose.
std::uint64_t Transform::Version() const {
    if (!dirty_)
        return cachedVersion_;
    return ownVersion_ + (parent_ != nullptr ? parent_->Version() : 0);
}

// Setting what a transform already holds is no move: its version and the
// caches below it stay as they are.
void Transform::SetLocalPosition(Vec3 p) {
    if (p == localPosition_)
        return;
    localPosition_ = p;
    MarkDirty();
}
void Transform::SetLocalRotation(Quat q) {
    // Normalized before the test, because the normalized value is what gets stored.
    const Quat normalized = q.Normalized();
    if (normalized == localRotation_)
        return;
    localRotation_ = normalized;
    MarkDirty();
}
void Transform::SetLocalScale(Vec3 s) {
    if (s == localScale_)
        return;
    localScale_ = s;
    MarkDirty();
}

Vec3 Transform::Position() const {
    UpdateWorld();
    return worldPosition_;
}
Quat Transform::Rotation() const {
    UpdateWorld();
    return worldRotation_;
}
// Scales are combined axis by axis down the tree, and the rotations between them are not taken
// into account.
Vec3 Transform::LossyScale() const {
    UpdateWorld();
    return worldScale_;
}

void Transform::SetPosition(Vec3 p) {
    SetLocalPosition(parent_ == nullptr ? p : parent_->InverseTransformPoint(p));
}

void Transform::SetRotation(Quat q) {
    // World rotation is parent * local, so the local one is the parent's inverse * world.
    SetLocalRotation(parent_ == nullptr ? q : parent_->Rotation().Inverse() * q);
}

void Transform::Translate(Vec3 delta, bool local) {
    // A local delta is turned by the world rotation but not scaled, so its length is in world
    // units.
    SetPosition(Position() + (local ? Rotation() * delta : delta));
}

void Transform::Rotate(Vec3 eulerDegrees, bool local) {
    const Quat r = Quat::FromEuler(eulerDegrees);
    // Multiplying on the right turns about the transform's own axes; on the left, as in the other
    // branch, about the world's.
    if (local)
        SetLocalRotation(localRotation_ * r);
    else
        SetRotation(r * Rotation());
}

void Transform::LookAt(Vec3 worldTarget, Vec3 worldUp) {
    const Vec3 dir = worldTarget - Position();
    // The limit is on the squared length: a target within a millionth of a unit gives no usable
    // direction, and the rotation stays.
    if (dir.SqrMagnitude() < 1e-12f)
        return;
    SetRotation(Quat::LookRotation(dir, worldUp));
}

Vec3 Transform::TransformPoint(Vec3 local) const {
    UpdateWorld();
    // Scale, then rotation, then position. InverseTransformPoint undoes them in the opposite
    // order.
    return worldPosition_ + worldRotation_ * Scale(worldScale_, local);
}

Vec3 Transform::InverseTransformPoint(Vec3 world) const {
    UpdateWorld();
    const Vec3 unrotated = worldRotation_.Inverse() * (world - worldPosition_);
    // With world scale (2, 2, 0), an unrotated offset of (4, 6, 3) becomes (2, 3, 0): the flat
    // axis gives 0 instead of a division by zero.
    auto safeDiv = [](float a, float b) { return b == 0.f ? 0.f : a / b; };
    return {safeDiv(unrotated.x, worldScale_.x), safeDiv(unrotated.y, worldScale_.y),
            safeDiv(unrotated.z, worldScale_.z)};
}

}  // namespace Engine
