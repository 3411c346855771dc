#pragma once
// Parsing of single values written as text in data files: decimal ints with
// an optional sign, decimal floats with '.' as the decimal point, and bools
// as "True" or "False" in any letter case. Spaces around a number or a bool
// are allowed; anything else in the text makes the parse fail. Floats that
// are not finite (inf, nan) are refused: no tuning value may be one.

#include <string_view>

namespace Framework::TextValue {

bool TryParseInt(std::string_view text, int& value);
bool TryParseFloat(std::string_view text, float& value);
bool TryParseBool(std::string_view text, bool& value);

}  // namespace Framework::TextValue
