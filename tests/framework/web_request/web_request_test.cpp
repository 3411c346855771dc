/*
 * Queues web requests against a file in a temporary folder and checks the order and text of the
 * answers. Success and failure handlers write into one shared list, so the position of a line
 * shows when its request finished.
 */
#include "support/TestWorld.h"

#include "engine/scene/GameObject.h"
#include "framework/event/EventComponent.h"
#include "framework/web_request/WebRequestComponent.h"

#include <gtest/gtest.h>

namespace {

class WebRequestTest : public ::Test::WorldFixture {
protected:
    WebRequestTest() {
        ::Test::WriteFile(dir.Path() / "remote-config.json", R"({"Skin": "3"})");
        auto& go = Engine::GameObject::Create("Framework");
        auto& events = go.AddComponent<Framework::EventComponent>();
        web = &go.AddComponent<Framework::WebRequestComponent>();
        web->SetEventComponent(&events);
        subscriptions.push_back(events.Subscribe(
            Framework::WebRequestSuccessEventArgs::EventId,
            [this](Framework::EventSender, const Framework::GameEventArgs& e) {
                // The subscription is for this event's id alone, which is what makes the unchecked
                // cast valid.
                const auto& s = static_cast<const Framework::WebRequestSuccessEventArgs&>(e);
                answers.push_back(std::to_string(s.SerialId()) + " " + s.GetWebResponseBytes());
            }));
        subscriptions.push_back(events.Subscribe(
            Framework::WebRequestFailureEventArgs::EventId,
            [this](Framework::EventSender, const Framework::GameEventArgs& e) {
                const auto& f = static_cast<const Framework::WebRequestFailureEventArgs&>(e);
                answers.push_back(std::to_string(f.SerialId()) + " failed: " + f.ErrorMessage());
            }));
    }
    ::Test::TempDir dir;
    Framework::WebRequestComponent* web = nullptr;
    std::vector<std::string> answers;
    // Declared after `answers`, so it is destroyed before the list its handlers write to.
    std::vector<Framework::EventSubscription> subscriptions;
};

TEST_F(WebRequestTest, AnswersFileUrlsInPriorityOrderAndFailsTheRest) {
    const std::string url = "file://" + (dir.Path() / "remote-config.json").string();
    // With a single agent the tasks finish one by one, highest priority first: 5, then 1, then the
    // two with 0 in the order they were added. The expected answers are therefore web1, post, low,
    // missing.
    const int low = web->AddWebRequest(url, 0);
    const int web1 = web->AddWebRequest("http://example.org/config", 5);
    const int post = web->AddWebRequest(url, std::string("data"), 1);
    const int missing = web->AddWebRequest("file:///no/such/file", 0);
    EXPECT_EQ(web->WaitingTaskCount(), 4u);
    RunFrames(1);
    EXPECT_EQ(web->WorkingTaskCount(), 1u) << "one agent";
    RunFrames(8);
    ASSERT_EQ(answers.size(), 4u);
    // Finding the text at position 0 makes this a prefix check, which leaves the end of the
    // message open.
    EXPECT_EQ(answers[0].rfind(
                  std::to_string(web1) + " failed: the URL scheme 'http' is not supported", 0),
              0u);
    EXPECT_EQ(answers[1].rfind(std::to_string(post) + " failed:", 0), 0u);
    EXPECT_EQ(answers[2], std::to_string(low) + R"( {"Skin": "3"})");
    EXPECT_EQ(answers[3].rfind(std::to_string(missing) + " failed:", 0), 0u);
    // The request has already been answered, so there is nothing left to remove.
    EXPECT_FALSE(web->RemoveWebRequest(low));
}

}  // namespace
