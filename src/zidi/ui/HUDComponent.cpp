/*
 * Shows short-lived labels over world positions, in two kinds: bag labels that follow a transform
 * and animate, and diamond labels placed once. Both components hand their work to a HudItemSet,
 * which takes an item from an object pool or copies one from a document template loaded in the
 * background. A new item is first added to the active list and then initialised; each frame the
 * set is walked with a callback that says whether the item is still going. Hiding resets the item
 * and returns its pool entry. Start has to find the instance root and make the pool before an item
 * can be created.
 */
#include "zidi/ui/HUDComponent.h"

#include "engine/render/Camera.h"
#include "engine/scene/Document.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/TextLabel.h"
#include "framework/config/ConfigComponent.h"
#include "framework/core/Log.h"
#include "framework/core/Text.h"
#include "framework/resource/ResourceComponent.h"
#include "zidi/core/GameEntry.h"

#include <utility>

namespace ZIDI {
namespace {

constexpr const char* kUICameraTag = "UICamera";
// The spelling is part of the key: it has to match the config entry letter for letter.
constexpr const char* kSubVisibleKey = "HUD.SubVisiable";
constexpr float kRiseHeightGain = 200.f;
constexpr float kRiseHeightOther = 100.f;
constexpr float kGrownScale = 1.5f;

// Asks GameEntry first and the service registry second, so the lookup also works when GameEntry
// holds no config component.
Framework::ConfigComponent* Config() {
    if (Framework::ConfigComponent* config = GameEntry::Config())
        return config;
    return Framework::Services::Find<Framework::ConfigComponent>();
}

Framework::ResourceComponent* Resource() {
    if (Framework::ResourceComponent* resource = GameEntry::Resource())
        return resource;
    return Framework::Services::Find<Framework::ResourceComponent>();
}

// Whether labels of negative amounts are shown; a missing key is the config
// store's error to report.
bool SubVisible() {
    const Framework::ConfigComponent* config = Config();
    // Without a config component negative amounts stay hidden.
    return config != nullptr && config->GetBool(kSubVisibleKey);
}

// Shared by both item kinds. Problems are logged and the handles left null, so the code that uses
// them has to check.
template <class Item>
void CacheItemParts(Item& item, Engine::Ref<Engine::RectTransform>& rect,
                    Engine::Ref<Engine::FadeGroup>& group, Engine::Ref<Engine::TextLabel>& label,
                    Engine::Ref<Engine::Camera>& camera) {
    Engine::GameObject& object = item.GetGameObject();
    rect = object.GetComponent<Engine::RectTransform>();
    // The label is expected on the first child, not on the item itself: placement moves the item,
    // and the rise animation moves the label inside it.
    if (object.GetTransform().ChildCount() > 0)
        label = object.GetTransform()
                    .GetChild(0)
                    ->GetGameObject()
                    .template GetComponent<Engine::TextLabel>();
    camera = UIPlacement::FindUICamera();
    if (!rect)
        Framework::Log::Error("HUD item '{0}' has an invalid rect transform.", object.Name());
    group = object.GetComponent<Engine::FadeGroup>();
    if (!group)
        Framework::Log::Error("HUD item '{0}' has an invalid fade group.", object.Name());
}

void PlaceAt(Engine::RectTransform& item, const Engine::RectTransform& parent, Engine::Vec3 world,
             const Engine::Camera* uiCamera, bool& placed) {
    Engine::Vec2 local;
    // When the point cannot be converted the item keeps its old position, and placed tells the
    // caller so.
    placed = UIPlacement::WorldPointToLocalPointInRectangle(parent, world, uiCamera, local);
    if (placed)
        item.SetLocalPositionInParent(local);
}

}  // namespace

// --- Placement ----------------------------------------------------------------

namespace UIPlacement {

bool WorldPointToLocalPointInRectangle(const Engine::RectTransform& rect, Engine::Vec3 worldPoint,
                                       const Engine::Camera* uiCamera, Engine::Vec2& local) {
    const Engine::Camera* main = Engine::Camera::Main();
    if (main == nullptr)
        return false;
    // Two cameras take part: the main camera turns the world point into a screen point, and the UI
    // camera turns that into the rect's local plane.
    const Engine::Vec3 screen = main->WorldToScreenPoint(worldPoint);
    return Engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(
        rect, {screen.x, screen.y}, uiCamera, local);
}

Engine::Camera* FindUICamera() {
    // Found by tag, so the result is null until a scene with such an object is loaded.
    Engine::GameObject* object = Engine::World::Get().Scenes().FindObjectWithTag(kUICameraTag);
    return object ? object->GetComponent<Engine::Camera>() : nullptr;
}

}  // namespace UIPlacement

// --- BagHudItem ---------------------------------------------------------------

void BagHudItem::OnCreate() {
    CacheParts();
}

void BagHudItem::CacheParts() {
    // Both OnCreate and Init come here, so the parts are there whichever runs first, and a reused
    // item does not search again.
    if (cached_)
        return;
    cached_ = true;
    CacheItemParts(*this, m_CachedTransform, m_CachedCanvasGroup, text, uiCamera);
}

// Starts one showing of a new or recycled item. It does not clear animCompleted itself, so a
// recycled item must have gone through Reset first, or Refresh would end it at once.
void BagHudItem::Init(Engine::RectTransform& rectTransform, Engine::Transform& worldTransform,
                      int count_) {
    CacheParts();
    m_worldTransform = &worldTransform;
    m_ParentTransform = &rectTransform;
    count = count_;
    GetGameObject().SetActive(true);
    Engine::TextLabel* label = text.Get();
    if (label)
        label->GetGameObject().SetActive(true);
    Framework::Log::Debug("COUNT:::{0}", count);
    // Zero counts as shown. A negative amount needs the config switch; without it the label is
    // hidden and the item marked as completed, so the next Refresh returns false.
    if (count >= 0 || SubVisible()) {
        // Placed before the animation starts, so the label does not show for a frame at the spot
        // of its last use.
        Refresh();
        PlayAnim();
        return;
    }
    if (label)
        label->GetGameObject().SetActive(false);
    animCompleted = true;
}

// Returns whether the item is still going: false once the animation has completed, and also while
// there is no main camera to place it by.
bool BagHudItem::Refresh() {
    if (animCompleted)
        return false;
    if (Engine::Camera::Main() == nullptr)
        return false;
    Engine::RectTransform* self = m_CachedTransform.Get();
    const Engine::RectTransform* parent = m_ParentTransform.Get();
    const Engine::Transform* world = m_worldTransform.Get();
    // A followed object that is gone leaves the label where it was until its
    // animation ends.
    if (self && parent && world) {
        bool placed = false;
        // The anchor is raised by kAnchorHeight in world units, before projection, so the offset
        // on screen shrinks with distance under a perspective camera.
        PlaceAt(*self, *parent, world->Position() + Engine::Vec3{0, kAnchorHeight, 0},
                uiCamera.Get(), placed);
    }
    return true;
}

void BagHudItem::PlayAnim() {
    Engine::TextLabel* label = text.Get();
    if (!label) {
        // Without a label no tween would ever set the flag, so the item is completed here instead
        // of staying active.
        animCompleted = true;
        return;
    }
    // Only the plus sign has to be added, as a negative number brings its own: 5 gives "+5", 0
    // gives "+0" and -3 gives "-3".
    label->SetText(Framework::Text::Format("{0}{1}", count >= 0 ? "+" : "", count));
    // The last showing faded the label to alpha 0; a reused one would stay invisible without this.
    label->SetColor(Engine::Color::White());
    StopAnim();
    Engine::Transform& labelTransform = label->GetTransform();
    // The test here is above zero, not from zero as in the text, so "+0" rises by the smaller
    // height.
    const float riseTo = count > 0 ? kRiseHeightGain : kRiseHeightOther;
    // The tweens' callbacks work through handles, because the label or the item can be destroyed
    // while they run.
    const Engine::Ref<Engine::TextLabel> labelRef(label);
    const auto color = [labelRef] {
        return labelRef ? labelRef->GetColor() : Engine::Color::White();
    };
    const auto setColor = [labelRef](Engine::Color c) {
        if (Engine::TextLabel* live = labelRef.Get())
            live->SetColor(c);
    };
    Engine::Color clear = Engine::Color::White();
    clear.a = 0;
    // One timeline: rise and grow over the first half, fade and shrink back
    // over the second; the fade's end is the animation's end.
    if (auto* labelRect = label->GetGameObject().GetComponent<Engine::RectTransform>())
        anim_.push_back(
            Engine::Tweens::RectLocalMoveAxisTo(*labelRect, Engine::Axis::Y, riseTo, kRiseTime));
    anim_.push_back(Engine::Tweens::ScaleTo(labelTransform, kGrownScale, kRiseTime)
                        .SetEase(Engine::Ease::InOutBack));
    // Delayed by the rise time so that it takes over when the growing tween ends; without the
    // delay two tweens would drive the same scale.
    anim_.push_back(Engine::Tweens::ScaleTo(labelTransform, 1.f, kFadeTime).SetDelay(kRiseTime));
    const Engine::Ref<BagHudItem> self(this);
    anim_.push_back(Engine::Tweens::ColorTo(*label, color, setColor, clear, kFadeTime)
                        .SetDelay(kRiseTime)
                        .OnComplete([self] {
                            if (BagHudItem* item = self.Get())
                                item->animCompleted = true;
                        }));
}

void BagHudItem::StopAnim() {
    // Clearing the list alone would drop the handles and leave the tweens no longer reachable from
    // here, so they are killed first.
    for (const Engine::Tween& tween : anim_)
        tween.Kill();
    anim_.clear();
}

// Makes the item ready for the pool: tweens stopped, label back at its start, flag cleared, object
// inactive. The colour is left to PlayAnim.
void BagHudItem::Reset() {
    // An item hidden before its animation ended must not be finished by the
    // old animation once it is shown again.
    StopAnim();
    if (Engine::TextLabel* label = text.Get()) {
        if (auto* labelRect = label->GetGameObject().GetComponent<Engine::RectTransform>()) {
            const Engine::Vec2 local = labelRect->LocalPositionInParent();
            // The rise goes to a fixed height, not by a distance. A label left at 200 would not
            // move on the next gain, and would sink to 100 on a loss.
            labelRect->SetLocalPositionInParent({local.x, 0});
        }
        label->GetTransform().SetLocalScale(Engine::Vec3::One());
    }
    animCompleted = false;
    GetGameObject().SetActive(false);
}

// --- DiamondHudItem -----------------------------------------------------------

void DiamondHudItem::OnCreate() {
    CacheParts();
}

void DiamondHudItem::CacheParts() {
    if (cached_)
        return;
    cached_ = true;
    CacheItemParts(*this, m_CachedTransform, m_CachedCanvasGroup, text, uiCamera);
}

// Converts the world point once and keeps no transform to follow, so the item stays at that place
// on the form when the camera moves on.
void DiamondHudItem::Init(Engine::RectTransform& rectTransform, Engine::Vec3 worldPosition) {
    CacheParts();
    m_ParentTransform = &rectTransform;
    GetGameObject().SetActive(true);
    if (Engine::TextLabel* label = text.Get()) {
        label->GetGameObject().SetActive(true);
        // The label is centred on the item here, at the start of a showing; Reset does not touch
        // its position.
        if (auto* labelRect = label->GetGameObject().GetComponent<Engine::RectTransform>())
            labelRect->SetLocalPositionInParent({0, 0});
    }
    if (Engine::RectTransform* self = m_CachedTransform.Get()) {
        bool placed = false;
        PlaceAt(*self, rectTransform, worldPosition, uiCamera.Get(), placed);
    }
}

void DiamondHudItem::Reset() {
    animCompleted = false;
    GetGameObject().SetActive(false);
}

// --- Pool entries -------------------------------------------------------------

template <class Item>
void HudItemObject<Item>::Release(bool /*isShutdown*/) {
    // The entry is what destroys the item's object. The handle is null when the object has already
    // gone, for instance along with its parent, and then there is nothing to destroy.
    if (Item* item = target_.Get())
        Engine::World::Get().Destroy(item->GetGameObject());
    target_.Reset();
}

// Wraps an item for the pool. The target is set before the entry is handed over, since Create in
// the set reads it back through Target.
std::unique_ptr<BagHudItemObject> BagHudItemObject::Create(BagHudItem& target) {
    auto entry = Framework::ReferencePool::Acquire<BagHudItemObject>();
    entry->SetTarget(target);
    return entry;
}

std::unique_ptr<DiamondHudItemObject> DiamondHudItemObject::Create(DiamondHudItem& target) {
    auto entry = Framework::ReferencePool::Acquire<DiamondHudItemObject>();
    entry->SetTarget(target);
    return entry;
}

// --- Item template ------------------------------------------------------------

struct HudItemTemplate::State {
    // Stays null until a load has succeeded and parsed, which is what IsLoaded tests.
    std::unique_ptr<Engine::Document> document;
    bool requested = false;
};

// The state is shared so that load callbacks can watch it weakly and notice when the template has
// let go of it.
HudItemTemplate::HudItemTemplate() : state_(std::make_shared<State>()) {}
HudItemTemplate::~HudItemTemplate() = default;

// Setting a name also drops a document already parsed, even if the name is the same, and the next
// Update asks for the asset again.
void HudItemTemplate::SetAssetName(std::string assetName) {
    assetName_ = std::move(assetName);
    // A new name is a new template; loads of the old one are ignored.
    state_ = std::make_shared<State>();
}

bool HudItemTemplate::IsLoaded() const {
    return state_->document != nullptr;
}

// Meant to be called every frame: it waits until a name is set and the resource component is
// ready, then starts one load for that name.
void HudItemTemplate::Update() {
    if (state_->requested || assetName_.empty())
        return;
    Framework::ResourceComponent* resource = Resource();
    if (resource == nullptr || !resource->IsReady())
        return;
    // Set before the request, so that neither later frames nor a callback that runs at once can
    // start a second load. It stays set after a failure too.
    state_->requested = true;
    const std::weak_ptr<State> weak = state_;
    Framework::LoadAssetCallbacks callbacks;
    callbacks.success = [weak](const std::string& assetName, const Framework::AssetPtr& asset,
                               float, const Framework::UserData&) {
        // Lock fails if the template was destroyed or renamed during the load, and the late result
        // is dropped.
        const std::shared_ptr<State> state = weak.lock();
        if (!state || !asset)
            return;
        std::string error;
        state->document = Engine::Document::Parse(asset->bytes, &error);
        if (!state->document)
            Framework::Log::Error("HUD item template '{0}' is not a valid document: '{1}'.",
                                  assetName, error);
    };
    callbacks.failure = [](const std::string& assetName, Framework::LoadResourceStatus,
                           const std::string& errorMessage, const Framework::UserData&) {
        Framework::Log::Error("Can not load HUD item template '{0}' with error message '{1}'.",
                              assetName, errorMessage);
    };
    resource->LoadAsset(assetName_, 0, std::move(callbacks), Framework::UserData(state_.get()));
}

// Returns the new object under the parent, or null when the document is not loaded or holds no
// object. The caller has to destroy a copy it does not keep.
Engine::GameObject* HudItemTemplate::Instantiate(Engine::Transform& parent) const {
    if (!state_->document)
        return nullptr;
    const std::vector<Engine::GameObject*> roots =
        Engine::InstantiateObjects(state_->document->Objects(), nullptr, &parent, assetName_);
    if (roots.empty()) {
        Framework::Log::Error("HUD item template '{0}' holds no object.", assetName_);
        return nullptr;
    }
    // One item per copy: extra roots are not items.
    for (std::size_t i = 1; i < roots.size(); ++i)
        Engine::World::Get().Destroy(*roots[i]);
    return roots.front();
}

// --- Item set -----------------------------------------------------------------

template <class Item, class ItemObject>
void HudItemSet<Item, ItemObject>::ReadFields(const Engine::DocumentNode& fields) {
    // The present values serve as defaults, so a field left out of the document changes nothing.
    // Start uses the root path and the capacity, so the fields must be read before it.
    template_.SetAssetName(fields.GetString("m_HPBarItemTemplate", template_.AssetName()));
    instanceRootPath_ = fields.GetString("m_HPBarInstanceRoot", instanceRootPath_);
    capacity_ = fields.GetInt("m_InstancePoolCapacity", capacity_);
}

template <class Item, class ItemObject>
void HudItemSet<Item, ItemObject>::Start() {
    // A root that is already set wins over the path.
    if (!instanceRoot_ && !instanceRootPath_.empty()) {
        if (Engine::GameObject* root =
                Engine::World::Get().Scenes().FindObjectByName(instanceRootPath_))
            instanceRoot_ = root->GetComponent<Engine::RectTransform>();
    }
    if (!instanceRoot_) {
        Framework::Log::Error("You must set HP bar instance root first.");
        return;
    }
    auto* pools = Framework::Services::Find<Framework::ObjectPoolComponent>();
    if (pools == nullptr) {
        Framework::Log::Error("HUD items need the object pool component.");
        return;
    }
    pool_ = pools->CreateSingleSpawnObjectPool(kPoolName, capacity_);
    // The manager is remembered just when it gave a pool, so Stop does not ask for a pool to be
    // destroyed that this set did not get.
    if (pool_ != nullptr)
        pools_ = pools;
    active_.clear();
    template_.Update();
}

template <class Item, class ItemObject>
void HudItemSet<Item, ItemObject>::Stop() {
    // The pool goes with the set that made it, and its items with it.
    if (Framework::ObjectPoolComponent* pools = pools_.Get())
        pools->DestroyObjectPool(kPoolName);
    pools_.Reset();
    // Pool entries are held by plain pointer, so the pool pointer and the spawned list must be
    // dropped together with the pool.
    pool_ = nullptr;
    active_.clear();
    spawned_.clear();
}

template <class Item, class ItemObject>
Framework::ObjectPool* HudItemSet<Item, ItemObject>::Pool() const {
    // The pool goes with its manager.
    return pools_ ? pool_ : nullptr;
}

// Gives an item that is in use but not yet active or initialised: the caller has to Add and Init
// it. An idle pooled item is preferred, and a copy of the template is made when there is none.
// Null means that nothing can be shown now.
template <class Item, class ItemObject>
Item* HudItemSet<Item, ItemObject>::Create() {
    Framework::ObjectPool* pool = Pool();
    Engine::RectTransform* root = instanceRoot_.Get();
    if (pool == nullptr || root == nullptr) {
        Framework::Log::Warning("HUD items are not ready; the label is not shown.");
        return nullptr;
    }
    if (auto* entry = pool->template Spawn<ItemObject>()) {
        if (Item* item = entry->Target()) {
            // Item and entry are recorded as a pair, because Hide is given the item while the pool
            // wants its entry.
            spawned_.push_back({item, entry});
            return item;
        }
        // Its object went with the instance root: drop it and make a new copy.
        pool->Unspawn(*entry);
        pool->ReleaseAllUnused();
    }
    Engine::GameObject* copy = template_.Instantiate(root->GetTransform());
    if (copy == nullptr) {
        Framework::Log::Warning("HUD item template '{0}' is not loaded; the label is not shown.",
                                template_.AssetName());
        return nullptr;
    }
    Item* item = copy->GetComponent<Item>();
    if (item == nullptr) {
        Framework::Log::Error("HUD item template '{0}' has no item component.",
                              template_.AssetName());
        // The copy is already in the scene, so it is removed again instead of being left behind
        // under the root.
        Engine::World::Get().Destroy(*copy);
        return nullptr;
    }
    copy->GetTransform().SetLocalScale(Engine::Vec3::One());
    // The pool takes over the entry, and the pointer recorded next refers to the pool's object. It
    // is registered as in use, to pair with the Unspawn when the item is hidden.
    auto& entry = static_cast<ItemObject&>(pool->Register(ItemObject::Create(*item), true));
    spawned_.push_back({item, &entry});
    return item;
}

template <class Item, class ItemObject>
void HudItemSet<Item, ItemObject>::Hide(Item& item) {
    // The item is reset before its entry goes back, so the pool does not hold an idle item that is
    // still visible or animating.
    item.Reset();
    std::erase_if(active_, [&item](const Engine::Ref<Item>& held) { return held.Get() == &item; });
    UnspawnEntryOf(&item);
}

template <class Item, class ItemObject>
void HudItemSet<Item, ItemObject>::UnspawnEntryOf(const Item* item) {
    Framework::ObjectPool* pool = Pool();
    // Runs backwards so that an erase does not shift entries still to be looked at. An item
    // matches one entry and ends the search; null matches all entries whose item is gone. With A,
    // gone, B, gone and null given, A and B remain.
    for (std::size_t i = spawned_.size(); i-- > 0;) {
        if (spawned_[i].item.Get() != item)
            continue;
        if (pool != nullptr)
            pool->Unspawn(*spawned_[i].entry);
        spawned_.erase(spawned_.begin() + static_cast<std::ptrdiff_t>(i));
        if (item != nullptr)
            return;
    }
}

template <class Item, class ItemObject>
std::vector<Item*> HudItemSet<Item, ItemObject>::ActiveItems() const {
    // Handles whose item has been destroyed are left out, so the result can be shorter than the
    // active list.
    std::vector<Item*> items;
    for (const Engine::Ref<Item>& held : active_) {
        if (Item* item = held.Get())
            items.push_back(item);
    }
    return items;
}

// The member bodies are in this source file, so other files can link just against the kinds
// instantiated here. A new item kind needs its own line.
template class HudItemSet<BagHudItem, BagHudItemObject>;
template class HudItemSet<DiamondHudItem, DiamondHudItemObject>;

// --- HUDComponent -------------------------------------------------------------

void HUDComponent::ReadFields(const Engine::DocumentNode& fields) {
    set_.ReadFields(fields);
}

void HUDComponent::OnStart() {
    set_.Start();
}

void HUDComponent::OnDestroy() {
    // The pool and its items go before the base class takes the component down.
    set_.Stop();
    Framework::FrameworkComponent::OnDestroy();
}

void HUDComponent::OnFrameUpdate() {
    // Asked every frame because the resource component may not have been ready when the set
    // started.
    set_.Template().Update();
    // Refresh both moves the label along with its object and gives the walk its answer, false once
    // the item is done.
    set_.Walk([](BagHudItem& item) { return item.Refresh(); });
}

void HUDComponent::ShowBagHud(Engine::Transform& world, int count) {
    BagHudItem* item = CreateHPBarItem();
    Engine::RectTransform* root = set_.InstanceRoot();
    if (item == nullptr || root == nullptr)
        return;
    // Added before Init, so an amount that Init hides at once is still in the active list, where
    // the next walk meets it.
    set_.Add(*item);
    item->Init(*root, world, count);
}

void HUDComponent::HideBagHud(BagHudItem& hpBarItem) {
    set_.Hide(hpBarItem);
}

BagHudItem* HUDComponent::CreateHPBarItem() {
    return set_.Create();
}

// --- DimondHUDComponent -------------------------------------------------------

void DimondHUDComponent::ReadFields(const Engine::DocumentNode& fields) {
    set_.ReadFields(fields);
}

void DimondHUDComponent::OnStart() {
    set_.Start();
}

void DimondHUDComponent::OnDestroy() {
    set_.Stop();
    Framework::FrameworkComponent::OnDestroy();
}

void DimondHUDComponent::OnFrameUpdate() {
    set_.Template().Update();
    // Nothing is moved here, as a diamond label keeps its place; the callback just reports whether
    // the item is still going.
    set_.Walk([](const DiamondHudItem& item) { return !item.AnimCompleted(); });
}

// Takes a position by value instead of a transform, so the object at that place may disappear
// straight after the call.
void DimondHUDComponent::ShowDiamonHud(Engine::Vec3 world) {
    DiamondHudItem* item = CreateHPBarItem();
    Engine::RectTransform* root = set_.InstanceRoot();
    if (item == nullptr || root == nullptr)
        return;
    set_.Add(*item);
    item->Init(*root, world);
}

void DimondHUDComponent::HideBagHud(DiamondHudItem& hpBarItem) {
    set_.Hide(hpBarItem);
}

DiamondHudItem* DimondHUDComponent::CreateHPBarItem() {
    return set_.Create();
}

}  // namespace ZIDI
