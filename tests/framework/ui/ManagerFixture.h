/*
 * Subscribes to six UI-form and entity events and keeps a typed copy of each, so that a test can
 * look at them after the frames that fired them. The constructor registers the UI types, then puts
 * the event, resource, UI and entity components on one object. Each event goes through Copy into
 * the shared list, which Fired later filters by type. A test writes its assets below the temporary
 * folder before it asks a manager to load them.
 */
#pragma once
// A world with the services the UI-form and entity managers need (event bus,
// resource loader reading a temporary content folder) and a recorder of the
// events they fire.

#include "support/TestWorld.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/Register.h"
#include "framework/entity/EntityComponent.h"
#include "framework/entity/EntityEvents.h"
#include "framework/event/EventComponent.h"
#include "framework/resource/ResourceComponent.h"
#include "framework/ui/Register.h"
#include "framework/ui/UIComponent.h"
#include "framework/ui/UIEvents.h"

#include <memory>
#include <string>
#include <vector>

namespace Test {

// Hook calls, as "label:hook" lines.
using Journal = std::shared_ptr<std::vector<std::string>>;

class ManagerFixture : public WorldFixture {
protected:
    ManagerFixture() {
        Engine::RegisterUIComponents();
        Framework::RegisterUIFrameworkComponents();
        Engine::GameObject& services = Engine::GameObject::Create("Framework");
        events = &services.AddComponent<Framework::EventComponent>();
        resource = &services.AddComponent<Framework::ResourceComponent>();
        // WriteAsset writes below this same folder, so the name given to it is also the name to
        // load the asset by.
        resource->SetContentRoot(content.Path().string());
        ui = &services.AddComponent<Framework::UIComponent>();
        entities = &services.AddComponent<Framework::EntityComponent>();
        for (const int id : {Framework::OpenUIFormSuccessEventArgs::EventId,
                             Framework::OpenUIFormFailureEventArgs::EventId,
                             Framework::CloseUIFormCompleteEventArgs::EventId,
                             Framework::ShowEntitySuccessEventArgs::EventId,
                             Framework::ShowEntityFailureEventArgs::EventId,
                             Framework::HideEntityCompleteEventArgs::EventId}) {
            // An event type added to these ids must be added to the list in Copy too, or a null
            // entry is recorded for it.
            subscriptions.push_back(events->Subscribe(
                id, [this](Framework::EventSender, const Framework::GameEventArgs& e) {
                    fired.push_back(Copy(e));
                }));
        }
    }

    void WriteAsset(const std::string& assetName, std::string_view text) {
        WriteFile(content.Path() / assetName, text);
    }

    // The fired events of type T, in order.
    template <class T>
    std::vector<const T*> Fired() const {
        // The pointers lead into objects owned by `fired`, so they dangle once a test clears that
        // list.
        std::vector<const T*> out;
        for (const auto& e : fired) {
            if (const auto* t = dynamic_cast<const T*>(e.get()))
                out.push_back(t);
        }
        return out;
    }

    TempDir content;
    Framework::EventComponent* events = nullptr;
    Framework::ResourceComponent* resource = nullptr;
    Framework::UIComponent* ui = nullptr;
    Framework::EntityComponent* entities = nullptr;
    std::vector<std::shared_ptr<const Framework::GameEventArgs>> fired;
    // Declared after `fired`, so destroyed before the list its handlers append to, and before the
    // base class takes the world down.
    std::vector<Framework::EventSubscription> subscriptions;

private:
    template <class T>
    static std::shared_ptr<const Framework::GameEventArgs> CopyAs(
        const Framework::GameEventArgs& e) {
        // Copying as the concrete type keeps the derived fields, which a copy through the base
        // would slice off.
        if (const auto* t = dynamic_cast<const T*>(&e))
            return std::make_shared<T>(*t);
        return nullptr;
    }
    static std::shared_ptr<const Framework::GameEventArgs> Copy(const Framework::GameEventArgs& e) {
        for (auto copy : {CopyAs<Framework::OpenUIFormSuccessEventArgs>,
                          CopyAs<Framework::OpenUIFormFailureEventArgs>,
                          CopyAs<Framework::CloseUIFormCompleteEventArgs>,
                          CopyAs<Framework::ShowEntitySuccessEventArgs>,
                          CopyAs<Framework::ShowEntityFailureEventArgs>,
                          CopyAs<Framework::HideEntityCompleteEventArgs>}) {
            if (auto c = copy(e))
                return c;
        }
        return nullptr;
    }
};

}  // namespace Test
