#pragma once
#include "engine/core/Math.h"
#include "engine/scene/Component.h"

#include <string_view>
#include <vector>

namespace Engine {

// Position, rotation and scale of a scene object, relative to its parent; the
// parent and the children in index order.
class Transform final : public Component {
public:
    // Told whenever what a reader took from this object may no longer hold:
    // its world pose (it or an ancestor moved, or it took a new parent), its
    // layer, its activity in the hierarchy, or that it is being destroyed.
    // Moves are told at the first one after the pose was read, which costs
    // a move nothing when nobody watches or nobody has looked since; Watch
    // reads the pose itself. A new parent is told as a move: a watcher that
    // does not hear moves learns of it from HierarchyEpoch(). A watcher only
    // takes note: it must not change the scene from the call.
    class Watcher {
    public:
        virtual void OnWatchedChange() = 0;
        bool IsWatching() const { return watched_ != nullptr; }
        void StopWatching();

    protected:
        Watcher() = default;
        ~Watcher() { StopWatching(); }
        Watcher(const Watcher&) = delete;
        Watcher& operator=(const Watcher&) = delete;

    private:
        friend class Transform;
        const Transform* watched_ = nullptr;
        Watcher* next_ = nullptr;
        bool movesToo_ = true;
    };

    Transform() = default;
    ~Transform() override;

    Transform* Parent() const { return parent_; }
    // Moves this object below `parent` (none: to the root of its scene). With
    // `keepWorldPose` the world position and rotation stay as they were.
    void SetParent(Transform* parent, bool keepWorldPose = true);
    std::size_t ChildCount() const { return children_.size(); }
    Transform* GetChild(std::size_t index) const;
    const std::vector<Transform*>& Children() const { return children_; }
    std::size_t SiblingIndex() const;
    void SetSiblingIndex(std::size_t index);
    Transform& Root();

    // A direct child by name, or a "/"-separated path of child names.
    Transform* Find(std::string_view path) const;
    // The descendant search: the path lookup first, then each child in index
    // order searched the same way, depth-first; inactive objects included.
    Transform* FindDescendant(std::string_view name) const;
    bool IsChildOf(const Transform& ancestor) const;

    Vec3 LocalPosition() const { return localPosition_; }
    Quat LocalRotation() const { return localRotation_; }
    Vec3 LocalScale() const { return localScale_; }
    Vec3 LocalEulerAngles() const { return localRotation_.ToEuler(); }
    void SetLocalPosition(Vec3 p);
    void SetLocalRotation(Quat q);
    void SetLocalScale(Vec3 s);
    void SetLocalEulerAngles(Vec3 degrees) { SetLocalRotation(Quat::FromEuler(degrees)); }

    Vec3 Position() const;
    Quat Rotation() const;
    Vec3 EulerAngles() const { return Rotation().ToEuler(); }
    Vec3 LossyScale() const;
    void SetPosition(Vec3 p);
    void SetRotation(Quat q);
    void SetEulerAngles(Vec3 degrees) { SetRotation(Quat::FromEuler(degrees)); }

    Vec3 Forward() const { return Rotation() * Vec3::Forward(); }
    Vec3 Right() const { return Rotation() * Vec3::Right(); }
    Vec3 Up() const { return Rotation() * Vec3::Up(); }

    // In world space, or in this object's own space when `local` is true.
    void Translate(Vec3 delta, bool local = false);
    void Rotate(Vec3 eulerDegrees, bool local = true);
    void LookAt(Vec3 worldTarget, Vec3 worldUp = Vec3::Up());
    void LookAt(const Transform& target, Vec3 worldUp = Vec3::Up()) {
        LookAt(target.Position(), worldUp);
    }

    Vec3 TransformPoint(Vec3 local) const;
    Vec3 InverseTransformPoint(Vec3 world) const;
    Vec3 TransformDirection(Vec3 local) const { return Rotation() * local; }

    // Bumped whenever this transform or one of its ancestors moves.
    std::uint64_t Version() const;
    // Bumped whenever any transform takes a new parent: what a search up the
    // hierarchy found before may have changed.
    static std::uint64_t HierarchyEpoch();

    // A watcher watches one transform at a time: watching another stops
    // watching the first, and a watcher that goes stops on its own. One that
    // reads the pose itself whenever it needs it may leave `moves` out: it is
    // then told of everything else, and moves cost nothing for it.
    void Watch(Watcher& watcher, bool moves = true) const;
    void Unwatch(Watcher& watcher) const;

private:
    friend class GameObject;
    friend class World;
    void TellWatchers(bool ofAMove = false) const;
    void MarkDirty();
    void InvalidateWorld() const;
    void UpdateWorld() const;

    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vec3 localPosition_{};
    Quat localRotation_{};
    Vec3 localScale_ = Vec3::One();

    // The world pose is cached. A transform that is not dirty has ancestors
    // that are not dirty either, each with `childrenMayBeClean_` set: a move
    // then reaches every transform whose cache it spoils. A dirty transform's
    // descendants are all dirty, so a move stops at them: moving a parent
    // again and again costs nothing for children nobody has read since.
    mutable bool dirty_ = true;
    mutable bool childrenMayBeClean_ = false;
    // Whether a watcher is told of moves: read beside dirty_ by every move.
    mutable bool movesWatched_ = false;
    mutable Vec3 worldPosition_{};
    mutable Quat worldRotation_{};
    mutable Vec3 worldScale_ = Vec3::One();
    // Version() is this transform's own moves plus its parent's version; a
    // transform that is not dirty keeps the sum, as no ancestor has moved
    // since it was taken.
    std::uint64_t ownVersion_ = 1;
    mutable std::uint64_t cachedVersion_ = 0;
    mutable Watcher* watchers_ = nullptr;
};

}  // namespace Engine
