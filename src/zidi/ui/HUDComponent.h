#pragma once
// Floating labels over the 3D world. HUDComponent shows the money just taken
// from a knocked-over bystander (+5 rising from above it and fading out);
// DimondHUDComponent places static labels at world positions. Both keep their
// item objects in a pool under one UI rect and copy new ones from an item
// template document only when every pooled item is in use.
//
// Document fields of both components: "m_HPBarItemTemplate" (asset name of the
// item template), "m_HPBarInstanceRoot" (path of the UI rect the items live
// under), "m_InstancePoolCapacity" (default 16).

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/scene/Behaviour.h"
#include "engine/tween/Tween.h"
#include "engine/ui/RectTransform.h"
#include "framework/core/FrameworkComponent.h"
#include "framework/object_pool/ObjectPoolComponent.h"
#include "framework/object_pool/ReferencePool.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {
class Camera;
class Document;
class DocumentNode;
class FadeGroup;
class GameObject;
class TextLabel;
class Transform;
}  // namespace Engine

namespace ZIDI {

// World points in the local coordinates of a UI rect (relative to its pivot).
namespace UIPlacement {
// Projects with the scene's main camera; false when there is none.
bool WorldPointToLocalPointInRectangle(const Engine::RectTransform& rect, Engine::Vec3 worldPoint,
                                       const Engine::Camera* uiCamera, Engine::Vec2& local);
// The camera of the object tagged "UICamera", or none.
Engine::Camera* FindUICamera();
}  // namespace UIPlacement

// One money label: the item's rect with a fade group, and its first child's
// text label, which rises, grows and fades.
class BagHudItem final : public Engine::Behaviour {
public:
    static constexpr float kAnchorHeight = 3.f;
    static constexpr float kRiseTime = 0.5f;
    static constexpr float kFadeTime = 0.5f;

    void OnCreate() override;

    void Init(Engine::RectTransform& rectTransform, Engine::Transform& worldTransform, int count);
    // True while the item is to stay on screen.
    bool Refresh();
    void PlayAnim();
    void Reset();

    int Count() const { return count; }
    bool AnimCompleted() const { return animCompleted; }
    Engine::TextLabel* Text() const { return text.Get(); }

private:
    void CacheParts();

    Engine::Ref<Engine::RectTransform> m_CachedTransform;
    Engine::Ref<Engine::RectTransform> m_ParentTransform;
    Engine::Ref<Engine::FadeGroup> m_CachedCanvasGroup;
    Engine::Ref<Engine::Transform> m_worldTransform;
    Engine::Ref<Engine::Camera> uiCamera;
    Engine::Ref<Engine::TextLabel> text;
    void StopAnim();

    // The rise, grow, fade and shrink of one showing, as separate tweens so
    // that each can be stopped on its own.
    std::vector<Engine::Tween> anim_;
    int count = 0;
    bool animCompleted = false;
    bool cached_ = false;
};

// A static label placed once over a world position.
class DiamondHudItem final : public Engine::Behaviour {
public:
    void OnCreate() override;

    void Init(Engine::RectTransform& rectTransform, Engine::Vec3 worldPosition);
    bool Refresh() const { return !animCompleted; }
    // Diamond labels have no animation.
    void PlayAnim() {}
    void Reset();

    bool AnimCompleted() const { return animCompleted; }

private:
    void CacheParts();

    Engine::Ref<Engine::RectTransform> m_CachedTransform;
    Engine::Ref<Engine::RectTransform> m_ParentTransform;
    Engine::Ref<Engine::FadeGroup> m_CachedCanvasGroup;
    Engine::Ref<Engine::Camera> uiCamera;
    Engine::Ref<Engine::TextLabel> text;
    bool animCompleted = false;
    bool cached_ = false;
};

// A pool entry holding one item; dropping the entry destroys the item's object.
template <class Item>
class HudItemObject : public Framework::PoolObject, public Framework::IReference {
public:
    Item* Target() const { return target_.Get(); }
    void Release(bool isShutdown) override;
    void Clear() override { target_.Reset(); }

protected:
    void SetTarget(Item& target) { target_ = &target; }

private:
    Engine::Ref<Item> target_;
};

class BagHudItemObject final : public HudItemObject<BagHudItem> {
public:
    static std::unique_ptr<BagHudItemObject> Create(BagHudItem& target);
};

class DiamondHudItemObject final : public HudItemObject<DiamondHudItem> {
public:
    static std::unique_ptr<DiamondHudItemObject> Create(DiamondHudItem& target);
};

// The item template document, read once through the resource loader (as
// soon as the loader is ready) and copied for every new item.
class HudItemTemplate {
public:
    HudItemTemplate();
    ~HudItemTemplate();
    HudItemTemplate(const HudItemTemplate&) = delete;
    HudItemTemplate& operator=(const HudItemTemplate&) = delete;

    const std::string& AssetName() const { return assetName_; }
    void SetAssetName(std::string assetName);
    // Asks for the document when it is not asked for yet; call every frame.
    void Update();
    bool IsLoaded() const;
    // A new copy under `parent`, or none (logged).
    Engine::GameObject* Instantiate(Engine::Transform& parent) const;

private:
    struct State;
    std::string assetName_;
    std::shared_ptr<State> state_;
};

// The pool, the template and the active list both HUD sets share; `Item` and
// `ItemObject` are the set's item and pool entry.
template <class Item, class ItemObject>
class HudItemSet {
public:
    static constexpr const char* kPoolName = "HPBarItem";
    static constexpr int kDefaultCapacity = 16;

    HudItemTemplate& Template() { return template_; }
    const std::string& InstanceRootPath() const { return instanceRootPath_; }
    void SetInstanceRootPath(std::string path) { instanceRootPath_ = std::move(path); }
    Engine::RectTransform* InstanceRoot() const { return instanceRoot_.Get(); }
    void SetInstanceRoot(Engine::RectTransform* root) { instanceRoot_ = root; }
    int Capacity() const { return capacity_; }
    void SetCapacity(int capacity) { capacity_ = capacity; }

    void ReadFields(const Engine::DocumentNode& fields);
    // The component's first frame: resolves the root and creates the pool.
    void Start();
    // The component is going: its pool and the items in it go too.
    void Stop();
    bool IsReady() const { return Pool() != nullptr; }
    Framework::ObjectPool* Pool() const;

    // A pooled item, or a new copy of the template; none when neither can be had.
    Item* Create();
    void Hide(Item& item);
    void Add(Item& item) { active_.emplace_back(&item); }
    // Items on screen, oldest first.
    std::vector<Item*> ActiveItems() const;
    std::size_t ActiveCount() const { return active_.size(); }
    // Walks the active list backwards, hiding every item `keep` answers false for.
    template <class Keep>
    void Walk(Keep keep);

private:
    HudItemTemplate template_;
    std::string instanceRootPath_;
    Engine::Ref<Engine::RectTransform> instanceRoot_;
    Engine::Ref<Framework::ObjectPoolComponent> pools_;
    Framework::ObjectPool* pool_ = nullptr;
    struct Spawned {
        Engine::Ref<Item> item;
        ItemObject* entry;  // owned by the pool; spawned entries are never released
    };
    // Gives back to the pool the entry of `item`, or of every item that is gone
    // when `item` is none.
    void UnspawnEntryOf(const Item* item);

    std::vector<Engine::Ref<Item>> active_;
    std::vector<Spawned> spawned_;
    int capacity_ = kDefaultCapacity;
};

template <class Item, class ItemObject>
template <class Keep>
void HudItemSet<Item, ItemObject>::Walk(Keep keep) {
    // Backwards, so that hiding an item leaves the rest of the walk valid.
    for (std::size_t i = active_.size(); i-- > 0;) {
        Item* item = active_[i].Get();
        if (item == nullptr) {
            active_.erase(active_.begin() + static_cast<std::ptrdiff_t>(i));
            UnspawnEntryOf(nullptr);
            continue;
        }
        if (!keep(*item))
            Hide(*item);
    }
}

class HUDComponent final : public Framework::FrameworkComponent {
public:
    using ItemSet = HudItemSet<BagHudItem, BagHudItemObject>;

    void ReadFields(const Engine::DocumentNode& fields) override;
    void OnStart() override;
    void OnFrameUpdate() override;
    void OnDestroy() override;

    // A label for `count` over `world`.
    void ShowBagHud(Engine::Transform& world, int count);
    void HideBagHud(BagHudItem& hpBarItem);
    // An item ready for Init, or none when the set cannot make one (logged).
    BagHudItem* CreateHPBarItem();

    void SetHPBarItemTemplate(std::string assetName) {
        set_.Template().SetAssetName(std::move(assetName));
    }
    void SetHPBarInstanceRoot(Engine::RectTransform* root) { set_.SetInstanceRoot(root); }
    void SetInstancePoolCapacity(int capacity) { set_.SetCapacity(capacity); }
    Engine::RectTransform* HPBarInstanceRoot() const { return set_.InstanceRoot(); }
    std::vector<BagHudItem*> ActiveHPBarItems() const { return set_.ActiveItems(); }
    Framework::ObjectPool* HPBarItemObjectPool() const { return set_.Pool(); }

private:
    ItemSet set_;
};

class DimondHUDComponent final : public Framework::FrameworkComponent {
public:
    using ItemSet = HudItemSet<DiamondHudItem, DiamondHudItemObject>;

    void ReadFields(const Engine::DocumentNode& fields) override;
    void OnStart() override;
    void OnFrameUpdate() override;
    void OnDestroy() override;

    void ShowDiamonHud(Engine::Vec3 world);
    void HideBagHud(DiamondHudItem& hpBarItem);
    DiamondHudItem* CreateHPBarItem();

    void SetHPBarItemTemplate(std::string assetName) {
        set_.Template().SetAssetName(std::move(assetName));
    }
    void SetHPBarInstanceRoot(Engine::RectTransform* root) { set_.SetInstanceRoot(root); }
    std::vector<DiamondHudItem*> ActiveHPBarItems() const { return set_.ActiveItems(); }
    Framework::ObjectPool* HPBarItemObjectPool() const { return set_.Pool(); }

private:
    ItemSet set_;
};

}  // namespace ZIDI
