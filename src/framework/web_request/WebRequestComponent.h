/*
 * Declares the request queue and the three events that report on it. A caller keeps the serial id
 * from AddWebRequest and matches it against SerialId() in the events, since the outcome comes
 * later and not as a return value. The user data given with the request travels through the task
 * into its events, so a handler can recover its own context.
 */
#pragma once
// Queued web requests. Requests wait in order of priority and at most
// AgentCount run at once; each is answered on a later frame. Only file://
// URLs are served (the game runs offline): a GET answers the file's bytes,
// other schemes and posts fail with a clear message. Outcomes arrive on the
// event bus as WebRequestStart/Success/FailureEventArgs.

#include "engine/core/Object.h"
#include "framework/core/FrameworkComponent.h"
#include "framework/core/UserData.h"
#include "framework/event/GameEvent.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Framework {

class EventComponent;

// Fired when a request gets an agent, a frame before its file is looked at, so it says nothing yet
// about the outcome.
class WebRequestStartEventArgs final : public GameEventArgs {
    FRAMEWORK_EVENT("Framework.WebRequestStartEventArgs")
public:
    WebRequestStartEventArgs(int serialId, std::string webRequestUri, UserData userData)
        : serialId_(serialId),
          webRequestUri_(std::move(webRequestUri)),
          userData_(std::move(userData)) {}
    int SerialId() const { return serialId_; }
    const std::string& WebRequestUri() const { return webRequestUri_; }
    const UserData& GetUserData() const { return userData_; }

private:
    int serialId_;
    std::string webRequestUri_;
    UserData userData_;
};

// Carries the whole file content as raw bytes in a string, which may be empty or hold zero bytes.
class WebRequestSuccessEventArgs final : public GameEventArgs {
    FRAMEWORK_EVENT("Framework.WebRequestSuccessEventArgs")
public:
    WebRequestSuccessEventArgs(int serialId, std::string webRequestUri, std::string bytes,
                               UserData userData)
        : serialId_(serialId),
          webRequestUri_(std::move(webRequestUri)),
          bytes_(std::move(bytes)),
          userData_(std::move(userData)) {}
    int SerialId() const { return serialId_; }
    const std::string& WebRequestUri() const { return webRequestUri_; }
    const std::string& GetWebResponseBytes() const { return bytes_; }
    const UserData& GetUserData() const { return userData_; }

private:
    int serialId_;
    std::string webRequestUri_;
    std::string bytes_;
    UserData userData_;
};

// Carries the same message that the component logs as a warning.
class WebRequestFailureEventArgs final : public GameEventArgs {
    FRAMEWORK_EVENT("Framework.WebRequestFailureEventArgs")
public:
    WebRequestFailureEventArgs(int serialId, std::string webRequestUri, std::string errorMessage,
                               UserData userData)
        : serialId_(serialId),
          webRequestUri_(std::move(webRequestUri)),
          errorMessage_(std::move(errorMessage)),
          userData_(std::move(userData)) {}
    int SerialId() const { return serialId_; }
    const std::string& WebRequestUri() const { return webRequestUri_; }
    const std::string& ErrorMessage() const { return errorMessage_; }
    const UserData& GetUserData() const { return userData_; }

private:
    int serialId_;
    std::string webRequestUri_;
    std::string errorMessage_;
    UserData userData_;
};

// Owns the queue and does its work in OnFrameUpdate; without frame updates, requests just wait.
class WebRequestComponent final : public FrameworkComponent {
public:
    static constexpr int kDefaultAgentCount = 1;

    WebRequestComponent();
    ~WebRequestComponent() override;

    // "agentCount": int.
    void ReadFields(const Engine::DocumentNode& fields) override;
    void OnFrameUpdate() override;
    void OnDestroy() override;

    void SetEventComponent(EventComponent* events);
    int AgentCount() const { return agentCount_; }
    // Clamps to at least 1, because the count is cast to an unsigned type when tasks start and
    // because 0 would leave the queue stuck.
    void SetAgentCount(int count) { agentCount_ = count < 1 ? 1 : count; }

    // Answers the serial id; every request ends in a success or failure event.
    int AddWebRequest(std::string webRequestUri, int priority = 0, UserData userData = {});
    // The string in second place makes this a post, which is queued and started like a get but
    // ends in a failure event.
    int AddWebRequest(std::string webRequestUri, std::string postData, int priority = 0,
                      UserData userData = {});
    // Works on waiting and working requests; a removed one gets no outcome event. Returns false
    // for an unknown id or one already taken out to be answered.
    bool RemoveWebRequest(int serialId);
    void RemoveAllWebRequests() { tasks_.clear(); }
    std::size_t WaitingTaskCount() const;
    std::size_t WorkingTaskCount() const;

private:
    // The add calls fill this by position, so a change in the order of the fields must be made
    // there too.
    struct Task {
        int serialId = 0;
        std::string uri;
        // Empty for a get; a value, even an empty string, marks a post.
        std::optional<std::string> postData;
        int priority = 0;
        UserData userData;
        bool working = false;
    };
    int Add(Task task);
    void Answer(const Task& task);
    void Fire(GameEventPtr event);

    // Waiting tasks are kept by falling priority; working ones stay here until the next frame
    // update takes them out.
    std::vector<Task> tasks_;
    Engine::Ref<EventComponent> events_;
    int agentCount_ = kDefaultAgentCount;
    // Raised before use, so the first id is 1 and 0 never names a queued request at the start.
    int nextSerialId_ = 0;
};

}  // namespace Framework
