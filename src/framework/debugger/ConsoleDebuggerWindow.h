#pragma once
// The debugger's log console: keeps the latest log lines from the moment it
// is registered, counts every line by level, and shows the levels chosen.

#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "framework/debugger/DebuggerComponent.h"

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace Framework {

class ConsoleDebuggerWindow final : public DebuggerWindow {
public:
    static constexpr std::size_t kDefaultCapacity = 500;

    struct Line {
        Engine::LogLevel level = Engine::LogLevel::Info;
        std::string text;
    };

    explicit ConsoleDebuggerWindow(std::size_t capacity = kDefaultCapacity);
    ~ConsoleDebuggerWindow() override;

    void OnInitialize(const std::vector<std::string>& args) override;
    void OnShutdown() override;
    void OnDraw(DebuggerGui& gui) override;

    // The kept lines, oldest first; once full, each new line drops the oldest.
    std::vector<Line> Lines() const;
    // Lines of that level seen since the last Clear, dropped ones included.
    std::size_t Count(Engine::LogLevel level) const;
    void Clear();

    bool IsLevelShown(Engine::LogLevel level) const;
    void SetLevelShown(Engine::LogLevel level, bool shown);

private:
    struct Buffer;
    void StartListening();
    void StopListening();

    // Shared with the log listener, which the log may still be running on
    // another thread just after the listener is removed.
    std::shared_ptr<Buffer> buffer_;
    int listener_ = 0;
    std::array<bool, 4> levelShown_ = {true, true, true, true};
    // Opens at the newest line (the view clamps the offset to its end).
    Engine::Vec2 scrollPosition_ = {0.f, 1e9f};
};

}  // namespace Framework
