/*
 * Turns Java calls into readable text and supplies a bridge that records them where JNI is not in
 * use. A recorded call is logged first, then offered to the rumble callback, and stored last by
 * moving its arguments, so the steps that read the arguments come before the one that empties
 * them. The factory at the end chooses between the JNI bridge and the recorder at compile time.
 */
#include "engine/platform/JavaBridge.h"

#include "engine/core/Log.h"
#include "engine/platform/ControllerRumble.h"

#if defined(__ANDROID__) && defined(ZIDI_HAVE_JNI)
#include "engine/platform/JniJavaBridge.h"

#include <SDL_system.h>
#endif

#include <algorithm>
#include <limits>
#include <utility>

namespace Engine {
namespace {

std::string DescribeArgument(const JavaArgument& argument) {
    struct Visitor {
        std::string operator()(const std::vector<std::int64_t>& values) const {
            std::string text = "[";
            for (std::size_t i = 0; i < values.size(); ++i)
                text += (i ? ", " : "") + std::to_string(values[i]);
            return text + "]";
        }
        std::string operator()(int value) const { return std::to_string(value); }
        std::string operator()(const std::string& value) const { return "\"" + value + "\""; }
    };
    return std::visit(Visitor{}, argument);
}

// The answer points into `arguments`, so it holds only while that vector lives unchanged. Null
// means that no argument is a long[].
const std::vector<std::int64_t>* FirstPattern(const std::vector<JavaArgument>& arguments) {
    for (const JavaArgument& argument : arguments) {
        if (const auto* pattern = std::get_if<std::vector<std::int64_t>>(&argument))
            return pattern;
    }
    return nullptr;
}

}  // namespace

std::string DescribeJavaCall(std::string_view className, std::string_view method,
                             const std::vector<JavaArgument>& arguments) {
    std::string text = std::string(className) + "." + std::string(method) + "(";
    for (std::size_t i = 0; i < arguments.size(); ++i)
        text += (i ? ", " : "") + DescribeArgument(arguments[i]);
    return text + ")";
}

bool RecordingJavaBridge::LoadClass(const std::string&) {
    return true;
}

void RecordingJavaBridge::CallStatic(const std::string& className, std::string_view method,
                                     std::vector<JavaArgument> arguments) {
    Log::Debug("Java call " + DescribeJavaCall(className, method, arguments));
    RumbleFor(arguments);
    // At the cap the oldest call goes before the new one is added, so the list stays in call order
    // and never exceeds 256 entries.
    if (calls_.size() == kKeptCalls)
        calls_.erase(calls_.begin());
    calls_.push_back({className, std::string(method), std::move(arguments)});
}

void RecordingJavaBridge::RumbleFor(const std::vector<JavaArgument>& arguments) const {
    const auto* pattern = FirstPattern(arguments);
    // A recorder built without a callback holds an empty function, which would throw when called.
    // The empty check has to precede front().
    if (!rumble_ || !pattern || pattern->empty() || pattern->front() <= 0)
        return;
    // Clamped before the narrowing cast: 4294967296 would wrap to 0 milliseconds, and becomes
    // 4294967295 instead.
    constexpr std::int64_t kLongest = std::numeric_limits<std::uint32_t>::max();
    rumble_(static_cast<std::uint32_t>(std::min(pattern->front(), kLongest)));
}

std::unique_ptr<IJavaBridge> CreatePlatformJavaBridge(bool controllerRumble) {
#if defined(__ANDROID__) && defined(ZIDI_HAVE_JNI)
    (void)controllerRumble;
    // SDL attaches the calling thread and answers its own environment.
    return std::make_unique<JniJavaBridge>(
        [] { return static_cast<JNIEnv*>(SDL_AndroidGetJNIEnv()); });
#else
    if (!controllerRumble)
        return std::make_unique<RecordingJavaBridge>();
    // Shared because std::function needs a callable it can copy; the captured pointer keeps the
    // rumble object alive as long as the bridge.
    auto rumble = std::make_shared<ControllerRumble>();
    return std::make_unique<RecordingJavaBridge>(
        [rumble](std::uint32_t milliseconds) { rumble->Rumble(milliseconds); });
#endif
}

}  // namespace Engine
