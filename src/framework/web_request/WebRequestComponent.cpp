/*
 * Queues requests in one vector and answers them from local files. The add calls only insert a
 * task; OnFrameUpdate does the rest, taking out the tasks marked working on an earlier frame,
 * marking the next waiting ones, then passing those taken out to Answer. Answer reads the file in
 * one go on the calling thread and reports through Fire, which picks the event bus. With one agent
 * and requests A and B, frame 1 starts A, frame 2 starts B and answers A, and frame 3 answers B.
 */
#include "framework/web_request/WebRequestComponent.h"

#include "engine/scene/Document.h"
#include "framework/core/Log.h"
#include "framework/event/EventComponent.h"
#include "framework/file_system/FileUrl.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace Framework {

WebRequestComponent::WebRequestComponent() = default;

WebRequestComponent::~WebRequestComponent() = default;

void WebRequestComponent::ReadFields(const Engine::DocumentNode& fields) {
    // The current count is the default, so a document without the field changes nothing; the
    // setter raises 0 or less to 1.
    SetAgentCount(fields.GetInt("agentCount", agentCount_));
}

void WebRequestComponent::OnFrameUpdate() {
    // Requests started last frame are answered now; their handlers may add more.
    std::vector<Task> answering;
    for (auto it = tasks_.begin(); it != tasks_.end();) {
        if (it->working) {
            answering.push_back(std::move(*it));
            it = tasks_.erase(it);
        } else {
            ++it;
        }
    }
    std::size_t started = 0;
    // Only waiting tasks are left here, in queue order, so the first agentCount_ of them are the
    // next to start.
    for (Task& task : tasks_) {
        if (started >= static_cast<std::size_t>(agentCount_))
            break;
        task.working = true;
        ++started;
        Fire(std::make_shared<WebRequestStartEventArgs>(task.serialId, task.uri, task.userData));
    }
    // Walks the local vector, so a handler that adds or removes requests does not disturb this
    // loop.
    for (const Task& task : answering)
        Answer(task);
}

// Drops waiting and working requests alike, with no event for them.
void WebRequestComponent::OnDestroy() {
    tasks_.clear();
    FrameworkComponent::OnDestroy();
}

void WebRequestComponent::SetEventComponent(EventComponent* events) {
    events_ = events;
}

int WebRequestComponent::AddWebRequest(std::string webRequestUri, int priority, UserData userData) {
    return Add({0, std::move(webRequestUri), std::nullopt, priority, std::move(userData), false});
}

int WebRequestComponent::AddWebRequest(std::string webRequestUri, std::string postData,
                                       int priority, UserData userData) {
    return Add(
        {0, std::move(webRequestUri), std::move(postData), priority, std::move(userData), false});
}

int WebRequestComponent::Add(Task task) {
    task.serialId = ++nextSerialId_;
    const int serialId = task.serialId;
    // The strict comparison keeps equal priorities in order of arrival: adding 3 to waiting 5, 3,
    // 1 gives 5, 3, 3, 1. Working tasks are passed over whatever their priority.
    const auto at = std::find_if(tasks_.begin(), tasks_.end(), [&](const Task& t) {
        return !t.working && t.priority < task.priority;
    });
    tasks_.insert(at, std::move(task));
    return serialId;
}

bool WebRequestComponent::RemoveWebRequest(int serialId) {
    return std::erase_if(tasks_, [&](const Task& t) { return t.serialId == serialId; }) > 0;
}

std::size_t WebRequestComponent::WaitingTaskCount() const {
    return static_cast<std::size_t>(
        std::count_if(tasks_.begin(), tasks_.end(), [](const Task& t) { return !t.working; }));
}

std::size_t WebRequestComponent::WorkingTaskCount() const {
    return static_cast<std::size_t>(
        std::count_if(tasks_.begin(), tasks_.end(), [](const Task& t) { return t.working; }));
}

void WebRequestComponent::Answer(const Task& task) {
    const auto fail = [&](std::string message) {
        Log::Warning("Web request '{0}' failure, error message is '{1}'.", task.uri, message);
        Fire(std::make_shared<WebRequestFailureEventArgs>(task.serialId, task.uri,
                                                          std::move(message), task.userData));
    };
    std::string path;
    std::string error;
    if (!FileUrlToPath(task.uri, path, error))
        return fail(error);
    // Tests for presence, not content, so even an empty post body is refused.
    if (task.postData)
        return fail("file URLs can not take posted data");
    std::error_code ec;
    std::ifstream in;
    // The error_code overload makes a failed lookup count as "no file" instead of throwing.
    // Directories stop here too.
    if (std::filesystem::is_regular_file(path, ec))
        in.open(path, std::ios::binary);
    if (!in.is_open())
        return fail("there is no readable file at '" + path + "'");
    std::ostringstream bytes;
    // An empty file sets the fail bit on bytes, not on in, so it still succeeds with an empty
    // string.
    bytes << in.rdbuf();
    if (in.bad())
        return fail("read error");
    Fire(std::make_shared<WebRequestSuccessEventArgs>(task.serialId, task.uri, bytes.str(),
                                                      task.userData));
}

void WebRequestComponent::Fire(GameEventPtr event) {
    EventComponent* events = events_.Get();
    // A bus set by hand wins over the registered one; with neither, the event is dropped.
    if (events == nullptr)
        events = Services::Find<EventComponent>();
    if (events)
        events->Fire(this, std::move(event));
}

}  // namespace Framework
