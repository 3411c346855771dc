#pragma once
// The Java bridge over JNI. Available where the build found jni.h
// (ZIDI_HAVE_JNI): on Android it takes SDL's environment of the calling
// thread, on desktop the environment of an embedded JVM handed in.
//
// Each class is looked up once and kept as a global reference; each method
// once per signature, which follows from the argument kinds (long[] "[J",
// int "I", String "Ljava/lang/String;") and a void result. Strings go over as
// UTF-16, so any UTF-8 text (emoji and NUL included) arrives unchanged.

#include "engine/platform/JavaBridge.h"

#include <jni.h>

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class JniJavaBridge final : public IJavaBridge {
public:
    using EnvironmentSource = std::function<JNIEnv*()>;

    // The environment of the one thread that makes the calls.
    explicit JniJavaBridge(JNIEnv* environment);
    // Asked on every call, for platforms that hand out the current thread's.
    explicit JniJavaBridge(EnvironmentSource source);
    ~JniJavaBridge() override;
    JniJavaBridge(const JniJavaBridge&) = delete;
    JniJavaBridge& operator=(const JniJavaBridge&) = delete;

    bool LoadClass(const std::string& className) override;
    void CallStatic(const std::string& className, std::string_view method,
                    std::vector<JavaArgument> arguments) override;

    // "([JI)V" for a long[] and an int.
    static std::string SignatureOf(const std::vector<JavaArgument>& arguments);

private:
    struct ClassEntry {
        jclass global = nullptr;  // none: the class was looked for and is missing
        std::map<std::string, jmethodID, std::less<>> methods;
    };

    ClassEntry* FindClassEntry(JNIEnv& env, const std::string& className);
    jmethodID FindMethod(JNIEnv& env, ClassEntry& entry, std::string_view method,
                         const std::string& signature, const std::string& description);

    EnvironmentSource source_;
    std::map<std::string, ClassEntry, std::less<>> classes_;
};

}  // namespace Engine
