/*
 * Moves a form through three containers: loading_ holds the request while its template is fetched,
 * forms_ holds the record while the form is open, and recycleQueue_ holds it from closing until a
 * later frame update. OpenUIForm either reuses a pooled instance at once or waits for
 * OnTemplateLoaded, and both ways end in OpenInstance or FailOpen. forms_ owns the records while
 * the groups keep plain pointers to them, so an entry must leave its group before its record is
 * freed. Hooks can call back into this class, so the code walks copies of its lists and checks
 * again after hooks have run.
 */
#include "framework/ui/UIComponent.h"

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Document.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/World.h"
#include "framework/core/Log.h"
#include "framework/resource/ResourceComponent.h"
#include "framework/ui/UIEvents.h"

#include <algorithm>

namespace Framework {
UIComponent::UIComponent() : InstanceManager("UI", "UI Form Instances") {}
UIComponent::~UIComponent() = default;

// Only collects the authored groups; OnCreate makes them. Each pool setting is read with its
// present value as the default, so a missing field changes nothing.
void UIComponent::ReadFields(const Engine::DocumentNode& fields) {
    ReadInstanceRoot(fields);
    helperTypeName_ = fields.GetString("uiGroupHelperTypeName", helperTypeName_);
    pool_.SetCapacity(fields.GetInt("instanceCapacity", pool_.Capacity()));
    pool_.SetExpireTime(fields.GetFloat("instanceExpireTime", pool_.ExpireTime()));
    pool_.SetAutoReleaseInterval(
        fields.GetFloat("instanceAutoReleaseInterval", pool_.AutoReleaseInterval()));
    const Engine::DocumentNode groups = fields["uiGroups"];
    for (std::size_t i = 0; i < groups.Size(); ++i) {
        const Engine::DocumentNode g = groups.At(i);
        authoredGroups_.emplace_back(g.GetString("name"), g.GetInt("depth", 0));
    }
}

void UIComponent::OnCreate() {
    FrameworkComponent::OnCreate();
    // A repeated name is refused by AddUIGroup, so the first entry with that name decides the
    // depth.
    for (const auto& [name, depth] : authoredGroups_)
        AddUIGroup(name, depth);
    authoredGroups_.clear();
}

bool UIComponent::AddUIGroup(const std::string& name, int depth) {
    if (!IsNewGroupName(name, HasUIGroup(name)))
        return false;
    Engine::GameObject& object = GroupObjectNamed(name);
    // A helper already on the group's object wins; helperTypeName_ is used only when there is
    // none.
    auto* helper = object.GetComponent<UIGroupHelperBase>();
    if (helper == nullptr && !helperTypeName_.empty()) {
        Engine::Component* added =
            Engine::ComponentTypeRegistry::AddByName(object, helperTypeName_);
        // The registry hands back a plain component, so the cast checks that it really is a group
        // helper. One of the wrong type is destroyed again, and the group is still added, without
        // a helper.
        helper = dynamic_cast<UIGroupHelperBase*>(added);
        if (helper == nullptr) {
            Log::Error("UI group helper type '{0}' is invalid.", helperTypeName_);
            if (added != nullptr)
                Engine::World::Get().Destroy(*added);
        }
    }
    // The constructor is private and open to this class as a friend, so std::make_unique could not
    // call it.
    groups_.Add(std::unique_ptr<UIGroup>(new UIGroup(name, depth, object, helper)));
    return true;
}

// Each call uses up a serial id, the first being 1, even when it fails, so that the failure event
// carries the same id the caller gets back.
int UIComponent::OpenUIForm(const std::string& uiFormAssetName, const std::string& uiGroupName,
                            int priority, bool pauseCoveredUIForm, UserData userData) {
    const int serialId = ++serial_;
    LoadingForm request{uiFormAssetName, uiGroupName, pauseCoveredUIForm, std::move(userData)};
    if (uiFormAssetName.empty()) {
        FailOpen(serialId, request, "UI form asset name is invalid.");
        return serialId;
    }
    UIGroup* group = GetUIGroup(uiGroupName);
    if (group == nullptr || !IsUsable(group->GroupObject())) {
        FailOpen(serialId, request, fmt::format("UI group '{0}' is not exist.", uiGroupName));
        return serialId;
    }
    // A pooled instance is opened inside this call, without OnInit and with a duration of 0, so
    // its hooks run before the caller has the serial id.
    if (Engine::GameObject* kept = pool_.Spawn(uiFormAssetName)) {
        OpenInstance(serialId, std::move(request), *kept, false, 0.f);
        return serialId;
    }
    ResourceComponent* resource = Resource();
    if (resource == nullptr) {
        FailOpen(serialId, request, "Resource component is invalid.");
        return serialId;
    }
    // The request is stored before the load starts, because both load callbacks look it up by
    // serial id and take a missing one as cancelled. It has been moved from here on, so the load
    // uses the parameter for the asset name.
    loading_.emplace(serialId, std::move(request));
    LoadTemplate(*resource, uiFormAssetName, priority, serialId, 0);
    return serialId;
}

void UIComponent::OnTemplateLoaded(int serialId, std::uint64_t /*ticket*/, const std::string& text,
                                   float duration) {
    const auto it = loading_.find(serialId);
    if (it == loading_.end())
        return;  // closed while loading
    // Taken out of loading_ before any hook runs, so the id no longer counts as loading once the
    // form opens or fails.
    LoadingForm request = std::move(it->second);
    loading_.erase(it);
    // The check in OpenUIForm is repeated because the group's object may have been destroyed
    // during the load.
    UIGroup* group = GetUIGroup(request.groupName);
    if (group == nullptr || !IsUsable(group->GroupObject())) {
        FailOpen(serialId, request, fmt::format("UI group '{0}' is not exist.", request.groupName));
        return;
    }
    std::string error;
    Engine::GameObject* instance =
        pool_.Instantiate(request.assetName, text, group->GroupObject()->GetTransform(), error);
    if (instance == nullptr) {
        FailOpen(serialId, request,
                 fmt::format("UI form '{0}' is invalid: {1}.", request.assetName, error));
        return;
    }
    OpenInstance(serialId, std::move(request), *instance, true, duration);
}

void UIComponent::OnTemplateFailed(int serialId, std::uint64_t /*ticket*/,
                                   const std::string& errorMessage) {
    const auto it = loading_.find(serialId);
    if (it == loading_.end())
        return;
    // Moved out first, since erasing the entry destroys the request that FailOpen still needs.
    const LoadingForm request = std::move(it->second);
    loading_.erase(it);
    FailOpen(serialId, request, errorMessage);
}

// Last step of both opening paths. The callers have checked that the group and its object exist,
// so neither is tested again here.
void UIComponent::OpenInstance(int serialId, LoadingForm request, Engine::GameObject& instance,
                               bool isNewInstance, float duration) {
    UIGroup* group = GetUIGroup(request.groupName);
    auto* logic = instance.GetComponent<UIFormLogic>();
    if (logic == nullptr) {
        Engine::World::Get().Destroy(instance);
        FailOpen(serialId, request,
                 fmt::format("UI form '{0}' can not get UI form logic.", request.assetName));
        return;
    }
    // A pooled instance may last have been used in another group, so it is moved under this one
    // when the parent differs.
    if (instance.GetTransform().Parent() != &group->GroupObject()->GetTransform())
        instance.GetTransform().SetParent(&group->GroupObject()->GetTransform(), false);

    auto form = std::make_unique<UIForm>();
    form->serialId_ = serialId;
    form->assetName_ = request.assetName;
    form->handle_ = Engine::Ref(&instance);
    form->logic_ = Engine::Ref(logic);
    form->group_ = group;
    form->pauseCoveredUIForm_ = request.pauseCoveredUIForm;
    UIForm& record = *form;
    // The record is registered and linked to its logic before the first hook, so OnInit and OnOpen
    // can already reach it through GetUIForm.
    forms_.emplace(serialId, std::move(form));
    logic->form_ = &record;

    if (isNewInstance)
        logic->OnInit(request.userData);
    group->AddUIForm(record);
    // The logic is fetched again through the record's reference, because OnInit could have
    // destroyed the object.
    if (UIFormLogic* l = record.Logic())
        l->OnOpen(request.userData);
    // Must follow OnOpen: the refresh may call OnResume, whose base version shows the object
    // through SetVisible, and that refuses until OnOpen has set available_.
    group->Refresh();

    auto e = std::make_shared<OpenUIFormSuccessEventArgs>();
    e->serialId = serialId;
    e->uiFormAssetName = request.assetName;
    e->uiGroupName = request.groupName;
    e->logic = record.logic_;
    e->duration = duration;
    e->userData = std::move(request.userData);
    FireEvent(std::move(e));
}

// Logs the failure and fires the event with a copy of the user data. It leaves loading_ alone, so
// a caller must have taken the request out beforehand.
void UIComponent::FailOpen(int serialId, const LoadingForm& request,
                           const std::string& errorMessage) {
    Log::Warning(
        "Open UI form failure, asset name '{0}', UI group name '{1}', pause covered UI form '{2}', "
        "error "
        "message '{3}'.",
        request.assetName, request.groupName, request.pauseCoveredUIForm, errorMessage);
    auto e = std::make_shared<OpenUIFormFailureEventArgs>();
    e->serialId = serialId;
    e->uiFormAssetName = request.assetName;
    e->uiGroupName = request.groupName;
    e->pauseCoveredUIForm = request.pauseCoveredUIForm;
    e->errorMessage = errorMessage;
    e->userData = request.userData;
    FireEvent(std::move(e));
}

UIForm* UIComponent::GetUIForm(int serialId) const {
    return RecordOf(forms_, serialId);
}

// Searches the groups rather than forms_, so within a group the topmost form of that asset is the
// one found.
UIForm* UIComponent::GetUIForm(std::string_view uiFormAssetName) const {
    return groups_.FirstOf([&](const UIGroup& g) { return g.GetUIForm(uiFormAssetName); });
}

std::vector<UIForm*> UIComponent::GetUIForms(std::string_view uiFormAssetName) const {
    return groups_.Collect([&](const UIGroup& g) { return g.GetUIForms(uiFormAssetName); });
}

std::vector<UIForm*> UIComponent::GetAllLoadedUIForms() const {
    return groups_.Collect([](const UIGroup& g) { return g.GetAllUIForms(); });
}

bool UIComponent::IsLoadingUIForm(std::string_view uiFormAssetName) const {
    return std::any_of(loading_.begin(), loading_.end(), [&](const auto& entry) {
        return entry.second.assetName == uiFormAssetName;
    });
}

// Reads the serial id through the pointer, so the record must still exist. A closed record does
// until RecycleClosedForms frees it, and is reported as not valid because forms_ no longer holds
// it.
bool UIComponent::IsValidUIForm(const UIForm* uiForm) const {
    return uiForm != nullptr && GetUIForm(uiForm->SerialId()) == uiForm;
}

void UIComponent::CloseUIForm(int serialId, const UserData& userData) {
    // Dropping the request is the whole cancellation: no event is fired, and the load callback
    // later finds no entry and returns.
    if (loading_.erase(serialId) > 0)
        return;
    UIForm* form = GetUIForm(serialId);
    if (form == nullptr) {
        Log::Warning("Can not find UI form '{0}'.", serialId);
        return;
    }
    CloseUIForm(*form, userData);
}

void UIComponent::CloseUIForm(UIFormLogic& logic, const UserData& userData) {
    // The logic's form pointer is cleared on closing, so a second close through the logic ends at
    // this check.
    UIForm* form = logic.GetUIForm();
    if (!IsValidUIForm(form)) {
        Log::Warning("UI form '{0}' is not open.", logic.Name());
        return;
    }
    CloseUIForm(*form, userData);
}

void UIComponent::CloseUIForm(UIForm& uiForm, const UserData& userData) {
    const auto it = forms_.find(uiForm.SerialId());
    if (it == forms_.end() || it->second.get() != &uiForm) {
        Log::Warning("UI form '{0}' is not open.", uiForm.SerialId());
        return;
    }
    // Leaving forms_ before any hook runs makes a nested close of the same form stop at the check
    // above. The local pointer keeps the record alive for the hooks and the event.
    std::unique_ptr<UIForm> record = std::move(it->second);
    forms_.erase(it);
    UIGroup* group = record->GetUIGroup();
    // The group lets go first, so the logic gets any due OnCover and OnPause before OnClose. The
    // refresh after OnClose then settles the forms that remain.
    group->RemoveUIForm(*record);
    if (UIFormLogic* logic = record->Logic()) {
        logic->OnClose(false, userData);
        logic->form_ = nullptr;
    }
    group->Refresh();

    auto e = std::make_shared<CloseUIFormCompleteEventArgs>();
    e->serialId = record->SerialId();
    e->uiFormAssetName = record->UIFormAssetName();
    e->uiGroupName = group->Name();
    e->userData = userData;
    FireEvent(std::move(e));
    // The record is parked rather than freed, because callers further up may still point to it,
    // such as the loop in CloseAllLoadedUIForms or a group's Refresh.
    recycleQueue_.push_back(std::move(record));
}

void UIComponent::CloseAllLoadedUIForms(const UserData& userData) {
    // The list is a copy, and a close hook may already have closed a form further along, hence the
    // check on each.
    for (UIForm* form : GetAllLoadedUIForms()) {
        if (IsValidUIForm(form))
            CloseUIForm(*form, userData);
    }
}

void UIComponent::CloseAllLoadingUIForms() {
    // Callbacks of loads still under way find no request and return, so these forms produce
    // neither a success nor a failure event.
    loading_.clear();
}

void UIComponent::RefocusUIForm(UIForm& uiForm, const UserData& userData) {
    if (!IsValidUIForm(&uiForm)) {
        Log::Warning("UI form '{0}' is not open.", uiForm.SerialId());
        return;
    }
    UIGroup* group = uiForm.GetUIGroup();
    group->MoveToTop(uiForm);
    // Refreshing before OnRefocus lets the form be resumed and revealed first, unless its group is
    // paused.
    group->Refresh();
    if (UIFormLogic* logic = uiForm.Logic())
        logic->OnRefocus(userData);
}

// Recycling comes first, so a form closed by a hook later in this update waits for the next one.
// Vanished forms are dropped before the updates, so a form uncovered by that can already run in
// this frame.
void UIComponent::OnFrameUpdate() {
    RecycleClosedForms();
    DropVanishedForms();
    UpdateForms();
    pool_.Update(PoolClockNow());
}

void UIComponent::RecycleClosedForms() {
    // OnRecycle may close more forms, which adds to recycleQueue_; working on a moved-out list
    // keeps this loop's iterators valid.
    auto queue = std::move(recycleQueue_);
    recycleQueue_.clear();
    for (const auto& record : queue) {
        Engine::GameObject* instance = record->Handle();
        // An instance destroyed since it was closed cannot go back to the pool; its record is
        // simply freed with the list.
        if (!IsUsable(instance))
            continue;
        if (UIFormLogic* logic = record->Logic())
            logic->OnRecycle();
        pool_.Unspawn(record->UIFormAssetName(), *instance);
    }
}

void UIComponent::DropVanishedForms() {
    // A form whose object was destroyed behind the manager's back (its scene
    // went) can no longer be shown: forget it.
    for (UIForm* form : GetAllLoadedUIForms()) {
        if (IsUsable(form->Handle()) && form->Logic() != nullptr)
            continue;
        Log::Warning("UI form '{0}' ('{1}') was destroyed while open.", form->SerialId(),
                     form->UIFormAssetName());
        UIGroup* group = form->GetUIGroup();
        // The entry goes before the record, because the refresh would otherwise read a freed form
        // through the group's pointer.
        std::erase_if(group->entries_, [&](const UIGroup::Entry& e) { return e.form == form; });
        forms_.erase(form->SerialId());
        group->Refresh();
    }
}

void UIComponent::UpdateForms() {
    const Engine::Time& time = Engine::World::Get().GetTime();
    for (const auto& g : groups_)
        g->Update(time.deltaTime, time.unscaledDeltaTime);
}

void UIComponent::OnDestroy() {
    Shutdown();
    FrameworkComponent::OnDestroy();
}

void UIComponent::Shutdown() {
    // Hooks may close or open forms; nothing of that outlives the shutdown.
    auto forms = std::move(forms_);
    // A moved-from map is only promised to be valid, so it is cleared to be surely empty before
    // hooks look forms up in it.
    forms_.clear();
    for (auto& [serialId, form] : forms) {
        UIFormLogic* logic = form->Logic();
        if (logic != nullptr && IsUsable(form->Handle())) {
            // Only OnClose is called, with isShutdown true; this path has no OnCover, no OnPause
            // and no close event.
            logic->OnClose(true, {});
            logic->form_ = nullptr;
        }
    }
    // The entries point at records owned by the local map or by forms_, so they are cleared before
    // either frees them.
    for (const auto& g : groups_)
        g->entries_.clear();
    // Catches forms that a hook opened during the loop above.
    forms_.clear();
    loading_.clear();
    // Records still waiting here are freed without OnRecycle.
    recycleQueue_.clear();
    pool_.ReleaseAll();
}

}  // namespace Framework
