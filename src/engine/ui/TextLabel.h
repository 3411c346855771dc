#pragma once
// A UI text label: UTF-8 text drawn in a font asset at a size, tinted by the
// graphic's colour and aligned in its rect. Text that is not valid UTF-8 has
// each bad byte replaced by U+FFFD, so the text renderer only ever sees valid
// text.

#include "engine/ui/Graphic.h"

#include <string>
#include <string_view>

namespace Engine {

enum class TextAlignment {
    UpperLeft = 0,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

class TextLabel final : public Graphic {
public:
    const std::string& Text() const { return text_; }
    void SetText(std::string_view text);
    // The font's asset name; empty for the renderer's default font.
    const std::string& Font() const { return font_; }
    void SetFont(std::string font);
    int FontSize() const { return fontSize_; }
    // At least 1.
    void SetFontSize(int size);
    TextAlignment Alignment() const { return alignment_; }
    void SetAlignment(TextAlignment alignment);
    // Code points in the text.
    std::size_t CharacterCount() const;

    void ReadFields(const DocumentNode& fields) override;

private:
    std::string text_;
    std::string font_;
    int fontSize_ = 14;
    TextAlignment alignment_ = TextAlignment::UpperLeft;
};

bool TryParseTextAlignment(std::string_view text, TextAlignment& out);
// `text` with every byte that does not start or continue a valid UTF-8
// sequence (overlong forms and surrogates included) replaced by U+FFFD.
std::string SanitizeUtf8(std::string_view text);

}  // namespace Engine
