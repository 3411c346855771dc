#pragma once
// The bounds every JSON text read from outside (settings, the user record,
// remote configuration, scenes, templates, build information, input scripts)
// must keep before it is parsed. Reading, copying, comparing and dumping a
// JSON value recurse along its nesting, so a value no deeper than the bound
// can not run the stack out, whatever is done with it afterwards; and a
// string no longer than the bound can not flood a log line or a copy.
//
//   const auto parsed = Engine::JsonBounds::Parse<nlohmann::json>(text, &error);
//   if (!parsed) Log::Warning("... {0}", error);
//
// The check is one pass over the text that never recurses. The JSON library
// stays out of this header: Parse works with whichever JSON type the caller
// includes.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace Engine::JsonBounds {

// Arrays and objects nested deeper than this are refused. The shipped
// content nests about 20 levels deep.
inline constexpr int kMaxNesting = 512;
// A string (a member name too) longer than this, counted in bytes as the
// text writes it (escapes included), is refused. The shipped content's
// longest string is under 200 bytes.
inline constexpr std::size_t kMaxStringBytes = std::size_t{64} * 1024;

struct Limits {
    int maxNesting = kMaxNesting;
    std::size_t maxStringBytes = kMaxStringBytes;
};

// The deepest nesting of arrays and objects in JSON text, strings skipped.
int NestingDepth(std::string_view text);

// Why `text` goes beyond `limits`, or none when it keeps them.
std::optional<std::string> Exceeded(std::string_view text, const Limits& limits = {});

// `text` parsed as a `Json` value (nlohmann's json or ordered_json) when it
// keeps `limits`; none, with the reason in `error`, when it does not or is not
// JSON.
template <class Json>
std::optional<Json> Parse(std::string_view text, std::string* error = nullptr,
                          const Limits& limits = {}) {
    if (std::optional<std::string> exceeded = Exceeded(text, limits)) {
        if (error != nullptr)
            *error = std::move(*exceeded);
        return std::nullopt;
    }
    try {
        return Json::parse(text.begin(), text.end());
    } catch (const typename Json::exception& e) {
        if (error != nullptr)
            *error = e.what();
        return std::nullopt;
    }
}

}  // namespace Engine::JsonBounds
