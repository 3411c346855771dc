/*
 * Keeps a group's forms as a stack, top first, and turns changes to it into hook calls on their
 * logic. AddUIForm, RemoveUIForm and MoveToTop only edit the stack; the caller must then call
 * Refresh, which compares each entry's paused and covered flags with its new place and calls the
 * hooks for what changed. Hooks may alter the stack in the middle of a walk, so entries are looked
 * up again after each one.
 */
#include "engine/scene/GameObject.h"
#include "framework/ui/UIForm.h"
#include "framework/ui/UIFormLogic.h"

#include <algorithm>

namespace Framework {

// The first depth is passed to the helper here, because SetDepth returns early for a value equal
// to depth_.
UIGroup::UIGroup(std::string name, int depth, Engine::GameObject& object, UIGroupHelperBase* helper)
    : name_(std::move(name)), depth_(depth), object_(&object), helper_(helper) {
    if (UIGroupHelperBase* h = helper_.Get())
        h->SetDepth(depth_);
}

void UIGroup::SetDepth(int depth) {
    if (depth == depth_)
        return;
    depth_ = depth;
    if (UIGroupHelperBase* h = helper_.Get())
        h->SetDepth(depth_);
    // The forms receive the group depth through OnDepthChanged, which Refresh calls.
    Refresh();
}

void UIGroup::SetPause(bool pause) {
    if (pause == pause_)
        return;
    pause_ = pause;
    Refresh();
}

UIForm* UIGroup::GetUIForm(int serialId) const {
    for (const Entry& e : entries_) {
        if (e.form->SerialId() == serialId)
            return e.form;
    }
    return nullptr;
}

UIForm* UIGroup::GetUIForm(std::string_view assetName) const {
    // Entries run from the top down, so the topmost of several forms with the same asset is
    // returned.
    for (const Entry& e : entries_) {
        if (e.form->UIFormAssetName() == assetName)
            return e.form;
    }
    return nullptr;
}

std::vector<UIForm*> UIGroup::GetUIForms(std::string_view assetName) const {
    std::vector<UIForm*> found;
    for (const Entry& e : entries_) {
        if (e.form->UIFormAssetName() == assetName)
            found.push_back(e.form);
    }
    return found;
}

std::vector<UIForm*> UIGroup::GetAllUIForms() const {
    std::vector<UIForm*> all;
    all.reserve(entries_.size());
    for (const Entry& e : entries_)
        all.push_back(e.form);
    return all;
}

// Compares addresses only. The pointer returned is good until entries_ next changes, so it must
// not be kept across a hook.
UIGroup::Entry* UIGroup::Find(const UIForm& form) {
    const auto it = std::find_if(entries_.begin(), entries_.end(),
                                 [&](const Entry& e) { return e.form == &form; });
    return it == entries_.end() ? nullptr : &*it;
}

void UIGroup::AddUIForm(UIForm& form) {
    // A new form starts paused and covered, so the refresh that follows
    // resumes and reveals it.
    entries_.insert(entries_.begin(), Entry{&form});
}

void UIGroup::RemoveUIForm(UIForm& form) {
    Entry* entry = Find(form);
    if (entry == nullptr)
        return;
    // Leaves in the order cover, then pause, and only for states the form is not in yet: one
    // already covered and paused gets no hook at all.
    if (!entry->covered) {
        entry->covered = true;
        if (UIFormLogic* logic = form.Logic())
            logic->OnCover();
    }
    // OnCover may have changed entries_, so the old pointer cannot be used.
    entry = Find(form);
    if (entry != nullptr && !entry->paused) {
        entry->paused = true;
        if (UIFormLogic* logic = form.Logic())
            logic->OnPause();
    }
    std::erase_if(entries_, [&](const Entry& e) { return e.form == &form; });
}

void UIGroup::MoveToTop(UIForm& form) {
    Entry* entry = Find(form);
    if (entry == nullptr)
        return;
    // Copied with its flags, so the next Refresh sees the form's real state: one that was already
    // running on top gets no second OnResume or OnReveal.
    const Entry moved = *entry;
    std::erase_if(entries_, [&](const Entry& e) { return e.form == &form; });
    entries_.insert(entries_.begin(), moved);
}

// Take A, B and C from the top, where only B pauses what it covers. A gets depth 3 and is resumed
// and revealed; B gets depth 2 and is resumed but covered; C gets depth 1 and is covered and
// paused. Hooks fire only where a flag changes.
void UIGroup::Refresh() {
    // Hooks may open or close forms; walk a snapshot and skip what has left.
    const std::vector<UIForm*> snapshot = GetAllUIForms();
    bool pause = pause_;
    bool cover = false;
    int depth = static_cast<int>(snapshot.size());
    for (UIForm* form : snapshot) {
        if (Find(*form) == nullptr)
            continue;
        form->depthInUIGroup_ = depth;
        if (UIFormLogic* logic = form->Logic())
            logic->OnDepthChanged(depth_, depth);
        --depth;
        Entry* entry = Find(*form);
        if (entry == nullptr)
            continue;
        UIFormLogic* logic = form->Logic();
        if (pause) {
            if (!entry->covered) {
                // The flag is set before the hook, here and below, so a nested Refresh started by
                // the hook does not call it twice.
                entry->covered = true;
                if (logic)
                    logic->OnCover();
            }
            entry = Find(*form);
            if (entry != nullptr && !entry->paused) {
                entry->paused = true;
                if (logic)
                    logic->OnPause();
            }
            continue;
        }
        if (entry->paused) {
            entry->paused = false;
            if (logic)
                logic->OnResume();
        }
        // Set after the form's own resume, so it affects only the forms beneath.
        if (form->PauseCoveredUIForm())
            pause = true;
        entry = Find(*form);
        if (entry == nullptr)
            continue;
        if (cover) {
            if (!entry->covered) {
                entry->covered = true;
                if (logic)
                    logic->OnCover();
            }
        } else {
            if (entry->covered) {
                entry->covered = false;
                if (logic)
                    logic->OnReveal();
            }
            // Only the first form that is not paused is revealed; those after it count as covered
            // even when they keep running.
            cover = true;
        }
    }
}

void UIGroup::Update(float elapseSeconds, float realElapseSeconds) {
    // Walks a copy because OnUpdate may open or close forms; one opened now gets its first update
    // in a later call.
    const std::vector<UIForm*> snapshot = GetAllUIForms();
    for (UIForm* form : snapshot) {
        const Entry* entry = Find(*form);
        if (entry == nullptr)
            continue;
        // Refresh pauses everything below the first paused form, so nothing further down is due an
        // update.
        if (entry->paused)
            break;
        if (UIFormLogic* logic = form->Logic())
            logic->OnUpdate(elapseSeconds, realElapseSeconds);
    }
}

}  // namespace Framework
