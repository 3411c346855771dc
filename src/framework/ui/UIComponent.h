#pragma once
// The UI manager: UI groups, and the forms opened in them from `.template`
// assets. Opening a form loads its template through the resource loader (on
// a later frame), builds it under the group's object and runs the hooks of
// the UIFormLogic found on its root; success or failure is then fired on the
// event bus with the caller's user data. Closed instances are kept for reuse.
//
// Document fields: "instanceRoot" (path of the object groups are made under,
// below this object or anywhere in the scene; default a child "UI Form
// Instances"), "uiGroupHelperTypeName" (registered component type added to
// each new group object), "uiGroups" ([{"name", "depth"}]),
// "instanceCapacity", "instanceExpireTime", "instanceAutoReleaseInterval".

#include "framework/core/UserData.h"
#include "framework/instance/InstanceManager.h"
#include "framework/instance/TemplateInstancePool.h"
#include "framework/ui/UIForm.h"
#include "framework/ui/UIFormLogic.h"

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Engine {
class Transform;
}

namespace Framework {

class UIComponent final : public InstanceManager {
public:
    UIComponent();
    ~UIComponent() override;

    void ReadFields(const Engine::DocumentNode& fields) override;
    void OnCreate() override;
    void OnFrameUpdate() override;
    void OnDestroy() override;

    // Groups. A group's object is a child of the instance root named after the
    // group (an authored one is reused) and carries the group helper.
    bool HasUIGroup(std::string_view name) const { return GetUIGroup(name) != nullptr; }
    UIGroup* GetUIGroup(std::string_view name) const { return groups_.Find(name); }
    std::vector<UIGroup*> GetAllUIGroups() const { return groups_.All(); }
    int UIGroupCount() const { return groups_.Count(); }
    // False (and logged) for an empty name or one that exists already.
    bool AddUIGroup(const std::string& name, int depth = 0);

    // Answers the serial id of the form; its success or failure comes as an
    // event. An unknown group or an empty asset name fails the same way.
    int OpenUIForm(const std::string& uiFormAssetName, const std::string& uiGroupName,
                   int priority = 0, bool pauseCoveredUIForm = false, UserData userData = {});

    bool HasUIForm(int serialId) const { return GetUIForm(serialId) != nullptr; }
    bool HasUIForm(std::string_view uiFormAssetName) const {
        return GetUIForm(uiFormAssetName) != nullptr;
    }
    UIForm* GetUIForm(int serialId) const;
    UIForm* GetUIForm(std::string_view uiFormAssetName) const;
    std::vector<UIForm*> GetUIForms(std::string_view uiFormAssetName) const;
    std::vector<UIForm*> GetAllLoadedUIForms() const;
    bool IsLoadingUIForm(int serialId) const { return loading_.contains(serialId); }
    bool IsLoadingUIForm(std::string_view uiFormAssetName) const;
    std::vector<int> GetAllLoadingUIFormSerialIds() const { return SortedKeys(loading_); }
    bool IsValidUIForm(const UIForm* uiForm) const;

    // Closing a form that is still loading drops it when it arrives. Unknown
    // serial ids are logged and ignored.
    void CloseUIForm(int serialId, const UserData& userData = {});
    void CloseUIForm(UIForm& uiForm, const UserData& userData = {});
    void CloseUIForm(UIFormLogic& logic, const UserData& userData = {});
    void CloseAllLoadedUIForms(const UserData& userData = {});
    void CloseAllLoadingUIForms();
    // Brings the form to the top of its group.
    void RefocusUIForm(UIForm& uiForm, const UserData& userData = {});

    void SetUIGroupHelperTypeName(std::string typeName) { helperTypeName_ = std::move(typeName); }
    TemplateInstancePool& InstancePool() { return pool_; }

private:
    struct LoadingForm {
        std::string assetName;
        std::string groupName;
        bool pauseCoveredUIForm;
        UserData userData;
    };
    // Serial ids are never reused, so the ticket is not needed to tell loads apart.
    void OnTemplateLoaded(int serialId, std::uint64_t ticket, const std::string& text,
                          float duration) override;
    void OnTemplateFailed(int serialId, std::uint64_t ticket,
                          const std::string& errorMessage) override;
    void OpenInstance(int serialId, LoadingForm request, Engine::GameObject& instance,
                      bool isNewInstance, float duration);
    void FailOpen(int serialId, const LoadingForm& request, const std::string& errorMessage);
    void RecycleClosedForms();
    void DropVanishedForms();
    void UpdateForms();
    void Shutdown();

    GroupList<UIGroup> groups_;
    std::unordered_map<int, std::unique_ptr<UIForm>> forms_;  // open forms by serial id
    std::unordered_map<int, LoadingForm> loading_;
    std::vector<std::unique_ptr<UIForm>> recycleQueue_;
    TemplateInstancePool pool_;
    std::string helperTypeName_;
    std::vector<std::pair<std::string, int>> authoredGroups_;
    int serial_ = 0;
};

}  // namespace Framework
