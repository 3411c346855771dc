/*
 * Writes each Java call to the debug log as readable text and keeps it in a list, without running
 * any Java.
 */
#include "zidi/services/JavaBridge.h"

#include "framework/core/Log.h"

#include <utility>

namespace ZIDI {
namespace {

std::string Describe(const JavaArgument& argument) {
    // Has one overload per kind of argument. Strings get quotes so that "5" and 5 differ in the
    // log; a list of 40 and 1 reads [40, 1].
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

}  // namespace

void RecordingJavaBridge::CallStatic(const std::string& className, std::string_view method,
                                     std::vector<JavaArgument> arguments) {
    std::string list;
    for (std::size_t i = 0; i < arguments.size(); ++i)
        list += (i ? ", " : "") + Describe(arguments[i]);
    Framework::Log::Debug("Java call {0}.{1}({2})", className, method, list);
    // The arguments are moved only now, after the loop above has read them for the log.
    calls_.push_back({className, std::string(method), std::move(arguments)});
}

}  // namespace ZIDI
