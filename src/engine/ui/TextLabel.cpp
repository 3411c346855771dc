/*
 * Holds a label's text, font, size and alignment, and turns incoming text into valid UTF-8 before
 * storing it. SetText passes its input through SanitizeUtf8, which walks it with
 * ValidSequenceLength, so CharacterCount can count characters by their first bytes alone. The
 * setters compare the cleaned or clamped value with the stored one and bump the version only when
 * they differ.
 */
#include "engine/ui/TextLabel.h"

#include "engine/core/Log.h"
#include "engine/scene/Document.h"

#include <array>
#include <utility>

namespace Engine {
namespace {

// TryParseTextAlignment casts a name's index to TextAlignment, so the order here must match the
// enum's.
constexpr std::array<std::string_view, 9> kAlignmentNames{
    "UpperLeft",   "UpperCenter", "UpperRight",  "MiddleLeft", "MiddleCenter",
    "MiddleRight", "LowerLeft",   "LowerCenter", "LowerRight",
};

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// In UTF-8 the bytes after the first have 10 as their top two bits.
bool IsContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// The length of the valid UTF-8 sequence that starts at `i`, or 0.
std::size_t ValidSequenceLength(std::string_view s, std::size_t i) {
    const auto at = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char lead = at(i);
    if (lead < 0x80)
        return 1;
    std::size_t length = 0;
    unsigned char lo = 0x80, hi = 0xBF;  // the range of the second byte
    // 0xC0 and 0xC1 could only begin overlong forms, so like stray continuation bytes they end up
    // at the 0 below.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            lo = 0xA0;  // overlong
        if (lead == 0xED)
            hi = 0x9F;  // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            lo = 0x90;  // overlong
        if (lead == 0xF4)
            hi = 0x8F;  // above U+10FFFF
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is invalid, and this test keeps the reads below in
    // range.
    if (i + length > s.size())
        return 0;
    if (at(i + 1) < lo || at(i + 1) > hi)
        return 0;
    // Only the second byte has limits that depend on the lead; the later ones just have to be
    // continuations.
    for (std::size_t k = 2; k < length; ++k) {
        if (!IsContinuation(at(i + k)))
            return 0;
    }
    return length;
}

}  // namespace

bool TryParseTextAlignment(std::string_view text, TextAlignment& out) {
    for (std::size_t i = 0; i < kAlignmentNames.size(); ++i) {
        if (kAlignmentNames[i] == text) {
            out = static_cast<TextAlignment>(i);
            return true;
        }
    }
    return false;
}

std::string SanitizeUtf8(std::string_view text) {
    std::string out;
    // Exact for valid text; a replacement turns one byte into three, so the string may still grow.
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = ValidSequenceLength(text, i);
        if (length == 0) {
            out += kReplacement;
            // Skipping a single byte keeps a good character that follows a bad lead: E2 41 becomes
            // U+FFFD and then A.
            ++i;
        } else {
            out.append(text.substr(i, length));
            i += length;
        }
    }
    return out;
}

void TextLabel::SetText(std::string_view text) {
    std::string clean = SanitizeUtf8(text);
    if (clean == text_)
        return;
    text_ = std::move(clean);
    SetDirty();
}

void TextLabel::SetFont(std::string font) {
    if (font == font_)
        return;
    font_ = std::move(font);
    SetDirty();
}

void TextLabel::SetFontSize(int size) {
    const int clamped = size < 1 ? 1 : size;
    if (clamped == fontSize_)
        return;
    fontSize_ = clamped;
    SetDirty();
}

void TextLabel::SetAlignment(TextAlignment alignment) {
    if (alignment == alignment_)
        return;
    alignment_ = alignment;
    SetDirty();
}

std::size_t TextLabel::CharacterCount() const {
    std::size_t count = 0;
    for (const char c : text_) {
        // A euro sign is three bytes, two of them continuations, so it counts once.
        if (!IsContinuation(static_cast<unsigned char>(c)))
            ++count;
    }
    return count;
}

void TextLabel::ReadFields(const DocumentNode& fields) {
    ReadGraphicFields(fields);
    if (fields.Has("text"))
        SetText(fields.GetString("text"));
    if (fields.Has("font"))
        SetFont(fields.GetString("font"));
    SetFontSize(fields.GetInt("fontSize", fontSize_));
    if (fields.Has("alignment")) {
        TextAlignment alignment = alignment_;
        if (TryParseTextAlignment(fields.GetString("alignment"), alignment)) {
            SetAlignment(alignment);
        } else {
            // An unknown name leaves the alignment as it was.
            Log::Warning("Unknown text alignment '" + fields["alignment"].Dump() + "' on '" +
                         Name() + "'.");
        }
    }
}

}  // namespace Engine
