#pragma once
// The bridge to static methods of Java classes. On Android it is JNI through
// SDL's environment (JniJavaBridge.h); elsewhere the recording bridge stands
// in: it keeps and logs every call, and may turn a vibration pattern into a
// rumble of an attached game controller.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace Engine {

// The argument kinds the game hands to Java: long[], int and String.
using JavaArgument = std::variant<std::vector<std::int64_t>, int, std::string>;

struct JavaStaticCall {
    std::string className;
    std::string method;
    std::vector<JavaArgument> arguments;
};

// "com.example.Utils.Vibrator([5, 1], -1)": the form every log line uses.
std::string DescribeJavaCall(std::string_view className, std::string_view method,
                             const std::vector<JavaArgument>& arguments);

class IJavaBridge {
public:
    virtual ~IJavaBridge() = default;
    // Makes the handle of a class ("com.example.Utils") ahead of its first
    // call; false with a log line when the class cannot be found.
    virtual bool LoadClass(const std::string& className) = 0;
    // Passes the call on and returns; nothing is answered or awaited. A
    // failed call is logged and dropped.
    virtual void CallStatic(const std::string& className, std::string_view method,
                            std::vector<JavaArgument> arguments) = 0;
};

class RecordingJavaBridge final : public IJavaBridge {
public:
    using Rumble = std::function<void(std::uint32_t milliseconds)>;
    // The latest calls kept: a long windowed run vibrates thousands of times.
    static constexpr std::size_t kKeptCalls = 256;

    RecordingJavaBridge() = default;
    // A call that carries a pattern (a long[] argument) also rumbles for the
    // pattern's first value in milliseconds, when that is positive.
    explicit RecordingJavaBridge(Rumble rumble) : rumble_(std::move(rumble)) {}

    bool LoadClass(const std::string& className) override;
    void CallStatic(const std::string& className, std::string_view method,
                    std::vector<JavaArgument> arguments) override;
    const std::vector<JavaStaticCall>& Calls() const { return calls_; }

private:
    void RumbleFor(const std::vector<JavaArgument>& arguments) const;

    Rumble rumble_;
    std::vector<JavaStaticCall> calls_;
};

// The bridge of this platform: JNI on Android; elsewhere the recorder, which
// rumbles an attached game controller when `controllerRumble` is set. Headless
// runs pass false so that no device subsystem is ever started.
std::unique_ptr<IJavaBridge> CreatePlatformJavaBridge(bool controllerRumble);

}  // namespace Engine
