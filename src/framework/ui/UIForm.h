#pragma once
// The UI manager's records: an open form (its serial id, asset, group, place
// and logic) and a UI group (a named stack of forms at a depth, the top form
// first).

#include "engine/core/Object.h"
#include "framework/core/UserData.h"

#include <string>
#include <string_view>
#include <vector>

namespace Engine {
class GameObject;
}

namespace Framework {

class UIComponent;
class UIFormLogic;
class UIGroup;
class UIGroupHelperBase;

class UIForm {
public:
    int SerialId() const { return serialId_; }
    const std::string& UIFormAssetName() const { return assetName_; }
    // The instance's root object; none once it has been destroyed.
    Engine::GameObject* Handle() const { return handle_.Get(); }
    UIGroup* GetUIGroup() const { return group_; }
    // 1 for the bottom form of the group, the form count for the top one.
    int DepthInUIGroup() const { return depthInUIGroup_; }
    bool PauseCoveredUIForm() const { return pauseCoveredUIForm_; }
    UIFormLogic* Logic() const { return logic_.Get(); }

private:
    friend class UIComponent;
    friend class UIGroup;
    int serialId_ = 0;
    std::string assetName_;
    Engine::Ref<Engine::GameObject> handle_;
    Engine::Ref<UIFormLogic> logic_;
    UIGroup* group_ = nullptr;
    int depthInUIGroup_ = 0;
    bool pauseCoveredUIForm_ = false;
};

class UIGroup {
public:
    const std::string& Name() const { return name_; }
    int Depth() const { return depth_; }
    // Tells the helper and lays the forms out again.
    void SetDepth(int depth);
    // A paused group pauses all its forms.
    bool Pause() const { return pause_; }
    void SetPause(bool pause);
    int UIFormCount() const { return static_cast<int>(entries_.size()); }
    // The top form, or none.
    UIForm* CurrentUIForm() const { return entries_.empty() ? nullptr : entries_.front().form; }
    UIGroupHelperBase* Helper() const { return helper_.Get(); }
    // The object the group's forms are built under.
    Engine::GameObject* GroupObject() const { return object_.Get(); }

    bool HasUIForm(int serialId) const { return GetUIForm(serialId) != nullptr; }
    bool HasUIForm(std::string_view assetName) const { return GetUIForm(assetName) != nullptr; }
    UIForm* GetUIForm(int serialId) const;
    UIForm* GetUIForm(std::string_view assetName) const;
    std::vector<UIForm*> GetUIForms(std::string_view assetName) const;
    // Top first.
    std::vector<UIForm*> GetAllUIForms() const;

private:
    friend class UIComponent;
    struct Entry {
        UIForm* form = nullptr;
        bool paused = true;
        bool covered = true;
    };
    UIGroup(std::string name, int depth, Engine::GameObject& object, UIGroupHelperBase* helper);
    void AddUIForm(UIForm& form);
    void RemoveUIForm(UIForm& form);
    void MoveToTop(UIForm& form);
    // Walks the stack from the top: tells each form its depth, pauses and
    // covers what lies under a form that pauses covered forms, reveals and
    // resumes the rest.
    void Refresh();
    void Update(float elapseSeconds, float realElapseSeconds);
    Entry* Find(const UIForm& form);

    std::string name_;
    int depth_ = 0;
    bool pause_ = false;
    Engine::Ref<Engine::GameObject> object_;
    Engine::Ref<UIGroupHelperBase> helper_;
    std::vector<Entry> entries_;  // top first
};

}  // namespace Framework
