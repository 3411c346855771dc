/*
 * Follows vibration and toast calls from NativeComponent to the Java side at three depths.
 * RecordingJavaBridge is tested alone for what it logs, keeps and turns into controller rumble.
 * NativeComponent then gets test bridges, which show the patterns it sends and when it loads the
 * plugin class. Where the build provides JNI, a JVM library and the Java classes, a real JVM
 * receives the calls in a forked child, which sends its findings back as text through a pipe for
 * the parent to check.
 */
#include "support/TestWorld.h"

#include "engine/platform/ControllerRumble.h"
#include "engine/platform/JavaBridge.h"
#include "engine/scene/GameObject.h"
#include "zidi/services/NativeComponent.h"

#if defined(ZIDI_HAVE_JNI)
#include "engine/platform/JniJavaBridge.h"

#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using NativeBridgeTest = Test::WorldFixture;
using Pattern = std::vector<std::int64_t>;

TEST_F(NativeBridgeTest, RecorderLogsEachCallAndRumblesForThePatternsFirstValue) {
    struct Case {
        std::string method;
        std::vector<Engine::JavaArgument> arguments;
        std::string logged;
        // The milliseconds the rumble callback must receive, or empty if it must not be called.
        std::optional<std::uint32_t> rumble;
    };
    // Only the first pattern value counts, and only above zero: {5, 1, 5, 1} rumbles for 5, while
    // {0, 40} and {-30, 1} do nothing. The value 1 << 40 does not fit 32 bits; it must become the
    // largest uint32, where plain truncation would give 0.
    const std::vector<Case> cases = {
        {"Vibrator", {Pattern{40, 1}, -1}, "Utils.Vibrator([40, 1], -1)", 40},
        {"Vibrator", {Pattern{5, 1, 5, 1}, 3}, "Utils.Vibrator([5, 1, 5, 1], 3)", 5},
        {"Vibrator", {Pattern{}, -1}, "Utils.Vibrator([], -1)", std::nullopt},
        {"Vibrator", {Pattern{0, 40}, -1}, "Utils.Vibrator([0, 40], -1)", std::nullopt},
        {"Vibrator", {Pattern{-30, 1}, -1}, "Utils.Vibrator([-30, 1], -1)", std::nullopt},
        {"Vibrator",
         {Pattern{std::int64_t{1} << 40}, -1},
         "Utils.Vibrator([1099511627776], -1)",
         std::numeric_limits<std::uint32_t>::max()},
        {"ShowToast", {std::string("hi"), 1}, "Utils.ShowToast(\"hi\", 1)", std::nullopt},
        {"ShowToast", {std::string(), 0}, "Utils.ShowToast(\"\", 0)", std::nullopt},
    };
    for (const Case& c : cases) {
        std::vector<std::uint32_t> rumbles;
        // A new bridge for each case, so that exactly one call is on record below.
        Engine::RecordingJavaBridge bridge(
            [&rumbles](std::uint32_t milliseconds) { rumbles.push_back(milliseconds); });
        log.Clear();
        bridge.CallStatic("Utils", c.method, c.arguments);

        EXPECT_TRUE(log.Contains("Java call " + c.logged)) << c.logged;
        ASSERT_EQ(bridge.Calls().size(), 1u);
        EXPECT_EQ(bridge.Calls()[0].method, c.method);
        EXPECT_EQ(bridge.Calls()[0].arguments, c.arguments) << c.logged;
        // Comparing whole lists catches a second rumble as well as a missing or wrong one.
        EXPECT_EQ(rumbles,
                  c.rumble ? std::vector<std::uint32_t>{*c.rumble} : std::vector<std::uint32_t>{})
            << c.logged;
    }
}

TEST_F(NativeBridgeTest, RecorderKeepsOnlyTheLatestCalls) {
    // Made without a rumble callback, so a Vibrator call with a positive first value must also
    // work when nobody listens.
    Engine::RecordingJavaBridge bridge;
    for (int i = 0; i < 300; ++i)
        bridge.CallStatic("Utils", "Vibrator", {Pattern{30, 1}, i});
    // The loop index travels as the second argument and so numbers the calls. The last must be 299
    // and the first 300 minus the limit: a limit of 100 would leave 200 to 299. The limit must not
    // exceed 300 for this to hold.
    ASSERT_EQ(bridge.Calls().size(), Engine::RecordingJavaBridge::kKeptCalls);
    EXPECT_EQ(std::get<int>(bridge.Calls().back().arguments[1]), 299);
    EXPECT_EQ(std::get<int>(bridge.Calls().front().arguments[1]),
              300 - static_cast<int>(Engine::RecordingJavaBridge::kKeptCalls));
}

TEST_F(NativeBridgeTest, RumbleStartsTheControllerSubsystemOnlyWhenAsked) {
    Engine::ControllerRumble rumble;
    EXPECT_FALSE(rumble.Rumble(0)) << "a zero duration starts nothing";
    // With or without an attached controller the requests come back and the
    // subsystem is shut down with the object (the sanitizers watch both).
    const bool first = rumble.Rumble(40);
    // Whether a controller is attached depends on the machine, so the test asks only that both
    // requests get the same answer.
    EXPECT_EQ(rumble.Rumble(40), first);
}

TEST_F(NativeBridgeTest, EveryImpactKindVibratesItsPatternOnce) {
    auto& native = Engine::GameObject::Create("Native").AddComponent<ZIDI::NativeComponent>();
    auto recorder = std::make_unique<Engine::RecordingJavaBridge>();
    // Taken before the move; the component owns the bridge afterwards.
    const Engine::RecordingJavaBridge& bridge = *recorder;
    native.SetJavaBridge(std::move(recorder));
    // The component drops calls made before its first frame.
    RunFrames(1);

    const std::vector<std::pair<std::function<void()>, Pattern>> kinds = {
        {[&] { native.VibrateNormal(); }, {40, 1}},
        {[&] { native.VibrateForBag(); }, {30, 1}},
        {[&] { native.VibrateForGetable(); }, {30, 1}},
        {[&] { native.VibrateForObstacle(); }, {30, 1}},
        {[&] { native.VibrateForPhoto(); }, {5, 1, 5, 1}},
        {[&] { native.Vibrate(native.NormalVibratePat); }, {40, 1}},
        {[&] { native.Vibrate(native.ObstacleVibratePat); }, {30, 1}},
    };
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        kinds[i].first();
        // The list grows by exactly one per kind, so neither a lost nor a doubled vibration gets
        // through.
        ASSERT_EQ(bridge.Calls().size(), i + 1);
        const Engine::JavaStaticCall& call = bridge.Calls().back();
        EXPECT_EQ(call.className, "com.zidi.zdnativeplugins_v1_0.Utils");
        EXPECT_EQ(call.method, "Vibrator");
        // None of these calls names a second argument, so each must send -1.
        const std::vector<Engine::JavaArgument> expected = {kinds[i].second, -1};
        EXPECT_EQ(call.arguments, expected) << "impact kind " << i;
    }
}

// Counts the class handles it is asked to make.
class LoadCountingBridge final : public Engine::IJavaBridge {
public:
    explicit LoadCountingBridge(std::vector<std::string>& loads) : loads_(loads) {}
    bool LoadClass(const std::string& className) override {
        loads_.push_back(className);
        // Reports success, so the component can treat the class as loaded.
        return true;
    }
    void CallStatic(const std::string&, std::string_view,
                    std::vector<Engine::JavaArgument>) override {}

private:
    // The record lives outside the bridge, so it survives when the bridge is replaced and adds up
    // the loads of several bridges.
    std::vector<std::string>& loads_;
};

TEST_F(NativeBridgeTest, ThePluginClassIsLoadedOnTheFirstFrameAndOnEveryLaterBridge) {
    auto& native = Engine::GameObject::Create("Native").AddComponent<ZIDI::NativeComponent>();
    std::vector<std::string> loads;
    native.SetJavaBridge(std::make_unique<LoadCountingBridge>(loads));
    EXPECT_TRUE(loads.empty()) << "no handle before the first frame";
    // Two frames but one load: the class is loaded on the first frame, not on each.
    RunFrames(2);
    EXPECT_EQ(loads, std::vector<std::string>{"com.zidi.zdnativeplugins_v1_0.Utils"});
    // No frame runs after this, so the second load has to happen inside SetJavaBridge itself.
    native.SetJavaBridge(std::make_unique<LoadCountingBridge>(loads));
    EXPECT_EQ(loads.size(), 2u);
    native.SetJavaBridge(nullptr);  // ignored: the bridge in place stays
    EXPECT_NE(dynamic_cast<LoadCountingBridge*>(&native.JavaBridge()), nullptr);
}

#if defined(ZIDI_HAVE_JNI) && defined(ZIDI_TEST_JVM_LIBRARY) && defined(ZIDI_TEST_JAVA_CLASSES)

// exitCode stays -1 if the pipe or fork fails, or if the child is ended by a signal, such as the
// alarm, instead of exiting.
struct ChildResult {
    int exitCode = -1;
    std::string output;
};

// Runs `scenario` in a forked child and answers what it wrote. A JVM cannot be
// torn down and made again within one process, and the leak checker cannot
// walk the JVM's threads at exit, so the embedded JVM lives and dies in the
// child, which leaves with _exit.
ChildResult RunInChild(const std::function<int(std::string&)>& scenario) {
    int channel[2];
    if (pipe(channel) != 0)
        return {};
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        alarm(120);  // a hung JVM must not hang the suite
        std::string output;
        const int code = scenario(output);
        // write may take fewer bytes than it is given, so the rest is sent in further rounds.
        for (std::size_t written = 0; written < output.size();) {
            const ssize_t n = write(channel[1], output.data() + written, output.size() - written);
            if (n <= 0)
                break;
            written += static_cast<std::size_t>(n);
        }
        _exit(code);
    }
    // The parent must close its own copy of the write end, or read would never report the end of
    // the output after the child has gone.
    close(channel[1]);
    ChildResult result;
    char buffer[4096];
    // Reads everything before waiting for the child. The other way round, output larger than the
    // pipe's buffer would block the child in write while the parent waits for it to exit.
    for (ssize_t n = 0; (n = read(channel[0], buffer, sizeof buffer)) > 0;)
        result.output.append(buffer, static_cast<std::size_t>(n));
    close(channel[0]);
    int status = 0;
    if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    return result;
}

// The child's exit code for a JVM that does not start. It must differ from 0, which means the
// scenario ran to its end, because the parent turns this one into a skip.
constexpr int kNoJvm = 3;

// Returns the environment of the calling thread, or null with the reason in why. The caller passes
// the child's output string, so the reason ends up in the parent's skip message.
JNIEnv* StartJvm(std::string& why) {
    void* library = dlopen(ZIDI_TEST_JVM_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        why = dlerror();
        return nullptr;
    }
    using CreateJavaVm = jint (*)(JavaVM**, void**, void*);
    const auto create = reinterpret_cast<CreateJavaVm>(dlsym(library, "JNI_CreateJavaVM"));
    // The option strings are named locals because JavaVMOption holds bare pointers, which must
    // stay valid until the create call returns.
    std::string classPath = std::string("-Djava.class.path=") + ZIDI_TEST_JAVA_CLASSES;
    std::string reduceSignals = "-Xrs";  // leave the sanitizers' signal handlers alone
    std::string serialGc = "-XX:+UseSerialGC";
    JavaVMOption options[] = {
        {classPath.data(), nullptr}, {reduceSignals.data(), nullptr}, {serialGc.data(), nullptr}};
    JavaVMInitArgs arguments{};
    arguments.version = JNI_VERSION_1_8;
    // Must match the number of entries in options.
    arguments.nOptions = 3;
    arguments.options = options;
    JavaVM* vm = nullptr;
    JNIEnv* env = nullptr;
    // create is null if the library lacks the symbol, so it is tested before it is called.
    if (!create || create(&vm, reinterpret_cast<void**>(&env), &arguments) != JNI_OK) {
        why = "JNI_CreateJavaVM failed";
        return nullptr;
    }
    return env;
}

// What the Java stand-in recorded, read back through its Recorded() method.
std::string RecordedByStandIn(JNIEnv& env) {
    // JNI wants slashes in a class name, where the bridge's callers use dots.
    jclass utils = env.FindClass("com/zidi/zdnativeplugins_v1_0/Utils");
    // The signature stands for no arguments and a byte array as result. A Java string read through
    // GetStringUTFChars would come as modified UTF-8, which spells the emoji in six bytes instead
    // of four.
    jmethodID recorded = utils ? env.GetStaticMethodID(utils, "Recorded", "()[B") : nullptr;
    auto* bytes =
        recorded ? static_cast<jbyteArray>(env.CallStaticObjectMethod(utils, recorded)) : nullptr;
    if (!bytes)
        return "<stand-in not reachable>";
    std::string text(static_cast<std::size_t>(env.GetArrayLength(bytes)), '\0');
    env.GetByteArrayRegion(bytes, 0, static_cast<jsize>(text.size()),
                           reinterpret_cast<jbyte*>(text.data()));
    return text;
}

TEST_F(NativeBridgeTest, EmbeddedJvmReceivesThePluginCallsThroughJni) {
    // Checked before forking, so a machine without the library skips at once.
    if (!std::filesystem::exists(ZIDI_TEST_JVM_LIBRARY))
        GTEST_SKIP() << "no JVM library at " << ZIDI_TEST_JVM_LIBRARY;

    const ChildResult result = RunInChild([this](std::string& output) {
        JNIEnv* env = StartJvm(output);
        if (!env)
            return kNoJvm;
        auto& native = Engine::GameObject::Create("Native").AddComponent<ZIDI::NativeComponent>();
        native.SetJavaBridge(std::make_unique<Engine::JniJavaBridge>(env));
        RunFrames(1);
        Engine::IJavaBridge& bridge = native.JavaBridge();
        const std::string plugin(ZIDI::NativeComponent::kPluginClassName);

        native.VibrateForPhoto();
        native.Vibrate(native.ObstacleVibratePat, 1);
        native.ShowToast("", 0);
        // Mixes two-byte letters, a four-byte emoji and three malformed bytes to exercise the
        // conversion to Java's UTF-16. The literal is split before the e, which would otherwise be
        // read as part of the hex escape.
        native.ShowToast(
            "Gr\xC3\xBC\xC3\x9F"
            "e \xF0\x9F\x8E\x89 \xFF\xC0\xAF!",
            1);
        bridge.CallStatic(plugin, "Fail", {7});
        // The two calls differ in their argument, so the log shows which of them was reported.
        bridge.CallStatic(plugin, "Missing", {1});
        bridge.CallStatic(plugin, "Missing", {2});
        bridge.CallStatic(plugin, "Vibrator", {7});  // the right name with the wrong arguments
        bridge.CallStatic("com.zidi.NoSuchClass", "Vibrator", {Pattern{1}, -1});
        bridge.CallStatic("com.zidi.NoSuchClass", "Vibrator", {Pattern{1}, -1});
        native.VibrateNormal();  // still works after every failure above

        // The separator line lets the parent split the recorded calls from the error lines that
        // follow.
        output = RecordedByStandIn(*env) + "\n--\n";
        for (const auto& line : log.Lines()) {
            if (line.level == Engine::LogLevel::Error)
                output += line.text + "\n";
        }
        return 0;
    });
    if (result.exitCode == kNoJvm)
        GTEST_SKIP() << "the JVM does not start here: " << result.output;
    ASSERT_EQ(result.exitCode, 0) << result.output;

    const std::string calls = result.output.substr(0, result.output.find("\n--\n"));
    // The 13 chars are 5 for the first word, 1 space, 2 for the emoji, 1 space, 3 replacement
    // characters and the exclamation mark. The calls that failed leave no entry here.
    EXPECT_EQ(calls,
              "Vibrator([5, 1, 5, 1], -1)\n"
              "Vibrator([30, 1], 1)\n"
              "ShowToast(\"\" 0 chars, 0)\n"
              // The emoji is two UTF-16 units; each malformed byte is one U+FFFD.
              "ShowToast(\"Gr\xC3\xBC\xC3\x9F"
              "e \xF0\x9F\x8E\x89 "
              "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD!\" 13 chars, 1)\n"
              "Vibrator([40, 1], -1)");
    const std::string errors = result.output.substr(calls.size());
    EXPECT_NE(errors.find("Utils.Fail(7) failed: java.lang.IllegalStateException: refused 7"),
              std::string::npos)
        << errors;
    // The signature in the message comes from the arguments passed: one int gives (I), and V is
    // the void result.
    EXPECT_NE(errors.find("Utils.Missing(1) dropped: no static method Missing(I)V."),
              std::string::npos)
        << errors;
    EXPECT_EQ(errors.find("Missing(2)"), std::string::npos) << "a missing method is told once";
    EXPECT_NE(errors.find("Utils.Vibrator(7) dropped: no static method Vibrator(I)V."),
              std::string::npos)
        << errors;
    const auto missingClass = errors.find("Java class 'com.zidi.NoSuchClass' not found");
    ASSERT_NE(missingClass, std::string::npos) << errors;
    // Searches from the end of the first report's line, since that line itself contains the name;
    // any later hit would be a second report.
    EXPECT_EQ(errors.find("NoSuchClass", errors.find('\n', missingClass)), std::string::npos)
        << "a missing class is told once:\n"
        << errors;
}

#endif

}  // namespace
