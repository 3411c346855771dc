/*
 * Checks that JsonBounds::Parse refuses text that nests too deep or holds too long a string, and
 * parses what lies exactly at a bound. Small builders make texts of a chosen depth or length, and
 * the tests pass them in with the default limits of 512 levels and 65536 bytes or with limits of
 * their own. A refusal gives no value and, where the caller passes a string for it, a message.
 */
#include "engine/core/JsonBounds.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace {

using Engine::JsonBounds::kMaxNesting;
using Engine::JsonBounds::kMaxStringBytes;

std::string Nested(int depth, char open = '[', char close = ']') {
    return std::string(depth, open) + std::string(depth, close);
}

// The count leaves out the two quotes, as the bound does.
std::string QuotedString(std::size_t bytes) {
    return "\"" + std::string(bytes, 'x') + "\"";
}

std::string Repeated(std::string_view piece, std::size_t times) {
    std::string text;
    for (std::size_t i = 0; i < times; ++i)
        text += piece;
    return text;
}

// Objects nest as arrays do: {"a": {"a": ... {}}}.
std::string NestedObjects(int depth) {
    // The innermost {} is the last level, so depth - 1 members are opened and closed around it:
    // depth 3 gives {"a": {"a": {}}}. The depth must be at least 1, or the count of closing braces
    // turns negative.
    std::string text;
    for (int level = 1; level < depth; ++level)
        text += R"({"a": )";
    text += "{}";
    return text + std::string(depth - 1, '}');
}

// The bounds are counted the way the parser would build the value: brackets
// inside texts, escaped quotes and member names are no nesting, and a string
// is measured with its escapes.
TEST(JsonBoundsTest, TextsAreMeasuredAsTheParserReadsThem) {
    struct Case {
        std::string name;
        std::string text;
        const char* refusal;  // empty: the text parses
    };
    // The bracket cases put 600 in a string, more than the 512 levels, so they would be refused if
    // counted as nesting. For the escapes, 65536 / 2 + 1 = 32769 pairs of two bytes make 65538 as
    // written, though they would decode to only 32769.
    const std::vector<Case> cases = {
        {"arrays at the bound", Nested(kMaxNesting), ""},
        {"arrays past the bound", Nested(kMaxNesting + 1), "deeper than 512 levels"},
        {"objects at the bound", NestedObjects(kMaxNesting), ""},
        {"objects past the bound", NestedObjects(kMaxNesting + 1), "deeper than 512 levels"},
        {"a hundred thousand deep", Nested(100000), "deeper than 512 levels"},
        {"brackets in a text", "[" + QuotedString(0).insert(1, std::string(600, '[')) + "]", ""},
        {"an escaped quote keeps the text open", "[\"\\\"" + std::string(600, '{') + "\"]", ""},
        {"a string at the bound", "[" + QuotedString(kMaxStringBytes) + "]", ""},
        {"a string past the bound", "[" + QuotedString(kMaxStringBytes + 1) + "]",
         "a string of 65537 bytes, more than the 65536"},
        {"a member name past the bound", "{" + QuotedString(kMaxStringBytes + 1) + ": 1}",
         "a string of 65537 bytes"},
        {"escapes count as written", "[\"" + Repeated("\\n", kMaxStringBytes / 2 + 1) + "\"]",
         "a string of 65538 bytes"},
        {"a string never closed", "[\"" + std::string(kMaxStringBytes + 1, 'x'),
         "a string of 65537 bytes"},
        {"not JSON", "[1, 2", "parse error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        const auto parsed = Engine::JsonBounds::Parse<nlohmann::json>(c.text, &error);
        if (std::string(c.refusal).empty()) {
            EXPECT_TRUE(parsed.has_value()) << error;
        } else {
            EXPECT_FALSE(parsed.has_value());
            // Looks for a part of the message, so a case may name just the piece that matters to
            // it.
            EXPECT_NE(error.find(c.refusal), std::string::npos) << error;
        }
    }
}

// The settings store keeps member order and so parses as ordered_json; its
// file may hold longer strings than other documents.
TEST(JsonBoundsTest, LimitsAreTheCallersToChoose) {
    const std::string longString = "[" + QuotedString(kMaxStringBytes * 2) + "]";
    EXPECT_FALSE(Engine::JsonBounds::Parse<nlohmann::ordered_json>(longString));
    // 65536 * 2 = 131072 bytes is the exact length of the string above, so the wider limit too is
    // tested at its edge.
    const Engine::JsonBounds::Limits wide{kMaxNesting, kMaxStringBytes * 2};
    EXPECT_TRUE(Engine::JsonBounds::Parse<nlohmann::ordered_json>(longString, nullptr, wide));

    const Engine::JsonBounds::Limits shallow{3, kMaxStringBytes};
    EXPECT_TRUE(Engine::JsonBounds::Parse<nlohmann::json>(Nested(3), nullptr, shallow));
    std::string error;
    EXPECT_FALSE(Engine::JsonBounds::Parse<nlohmann::json>(Nested(4), &error, shallow));
    EXPECT_NE(error.find("deeper than 3 levels"), std::string::npos) << error;
}

}  // namespace
