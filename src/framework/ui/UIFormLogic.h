#pragma once
// The logic of a UI form: a behaviour on the root object of the form's
// template. The UI manager calls its hooks; the game's forms derive from it
// and call the base hook first in each override.
//
// Hook order over a form's life: OnInit once per instance, then for each
// opening OnOpen, OnResume/OnReveal as the form comes to the top of its
// group, OnUpdate every frame while it is not paused, OnDepthChanged whenever
// its place in the group moves, OnCover/OnPause when another form covers it,
// OnClose when it is closed and OnRecycle on the frame after, when the
// instance goes back to the pool.

#include "engine/scene/Behaviour.h"
#include "framework/core/UserData.h"

#include <string>

namespace Framework {

class UIForm;

class UIFormLogic : public Engine::Behaviour {
public:
    // The open form this logic runs, or none while it is closed.
    UIForm* GetUIForm() const { return form_; }
    // True from OnOpen until OnClose.
    bool Available() const { return available_; }
    bool Visible() const;
    // Shows or hides the form's object; refused while the form is not open.
    void SetVisible(bool visible);

    virtual void OnInit(const UserData& userData);
    virtual void OnRecycle();
    virtual void OnOpen(const UserData& userData);
    virtual void OnClose(bool isShutdown, const UserData& userData);
    virtual void OnPause();
    virtual void OnResume();
    virtual void OnCover();
    virtual void OnReveal();
    virtual void OnRefocus(const UserData& userData);
    virtual void OnUpdate(float elapseSeconds, float realElapseSeconds);
    virtual void OnDepthChanged(int uiGroupDepth, int depthInUIGroup);

protected:
    UIFormLogic() = default;

private:
    friend class UIComponent;
    UIForm* form_ = nullptr;
    bool available_ = false;
    int originalLayer_ = 0;
};

// What orders a UI group on screen; the game's helper sets the group canvas's
// sorting order from the depth. Sits on the group's object.
class UIGroupHelperBase : public Engine::Behaviour {
public:
    virtual void SetDepth(int depth) = 0;

protected:
    UIGroupHelperBase() = default;
};

}  // namespace Framework
