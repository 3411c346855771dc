#pragma once
// The bridge to static methods of Java classes on Android. Off Android the
// recording bridge stands in: it keeps and logs every call.

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace ZIDI {

using JavaArgument = std::variant<std::vector<std::int64_t>, int, std::string>;

struct JavaStaticCall {
    std::string className;
    std::string method;
    std::vector<JavaArgument> arguments;
};

class IJavaBridge {
public:
    virtual ~IJavaBridge() = default;
    // Passes the call on and returns; nothing is answered or awaited.
    virtual void CallStatic(const std::string& className, std::string_view method,
                            std::vector<JavaArgument> arguments) = 0;
};

class RecordingJavaBridge final : public IJavaBridge {
public:
    void CallStatic(const std::string& className, std::string_view method,
                    std::vector<JavaArgument> arguments) override;
    const std::vector<JavaStaticCall>& Calls() const { return calls_; }

private:
    std::vector<JavaStaticCall> calls_;
};

}  // namespace ZIDI
