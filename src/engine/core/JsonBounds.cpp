/*
 * Measures raw JSON text without parsing it, so that oversized input can be turned down first.
 * ScanText walks the bytes once, tracking depth and string length together; NestingDepth and
 * Exceeded both read its result.
 */
#include "engine/core/JsonBounds.h"

#include <algorithm>

namespace Engine::JsonBounds {
namespace {

struct Scan {
    int deepest = 0;
    std::size_t longestString = 0;
};

Scan ScanText(std::string_view text) {
    Scan scan;
    int depth = 0;
    bool inString = false;
    std::size_t stringStart = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') {
                // Skips the escaped byte, so that \" does not end the string.
                ++i;
            } else if (c == '"') {
                inString = false;
                scan.longestString = std::max(scan.longestString, i - stringStart);
            }
        } else if (c == '"') {
            inString = true;
            // Lengths leave the quotes out: for "abc" at index 0 the start is 1, the closing quote
            // is at 4, and the length is 3.
            stringStart = i + 1;
        } else if (c == '[' || c == '{') {
            // Counts the bracket just opened, so [[]] gives 2 and a bare number 0.
            scan.deepest = std::max(scan.deepest, ++depth);
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    // A string the text never closes is not JSON, but it is measured all the
    // same: the parser reads it before it finds out.
    if (inString)
        scan.longestString = std::max(scan.longestString, text.size() - stringStart);
    return scan;
}

}  // namespace

int NestingDepth(std::string_view text) {
    return ScanText(text).deepest;
}

std::optional<std::string> Exceeded(std::string_view text, const Limits& limits) {
    const Scan scan = ScanText(text);
    // Both limits are inclusive: a depth equal to maxNesting passes. Nesting is reported first
    // when both are exceeded.
    if (scan.deepest > limits.maxNesting)
        return "the text nests arrays and objects deeper than " +
               std::to_string(limits.maxNesting) + " levels";
    if (scan.longestString > limits.maxStringBytes)
        return "the text holds a string of " + std::to_string(scan.longestString) +
               " bytes, more than the " + std::to_string(limits.maxStringBytes) +
               " a string may have";
    return std::nullopt;
}

}  // namespace Engine::JsonBounds
