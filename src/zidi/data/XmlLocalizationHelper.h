#pragma once
// The game's dictionary parser: XML of the form
//
//   <Dictionaries>
//     <Dictionary Language="English">
//       <String Key="home_level" Value="Level {0}"/>
//     </Dictionary>
//   </Dictionaries>
//
// Only the "Dictionary" elements of the store's current language are read.
// Keys are unique across the whole store: a key already present (from this
// file or an earlier one) fails the parse with a warning. Malformed XML, a
// missing root, a missing attribute or an empty key fail it too. Strings added
// before a failure stay in the store.

#include "framework/core/UserData.h"

#include <string_view>

namespace Framework {
class LocalizationComponent;
}

namespace ZIDI::XmlLocalizationHelper {

bool ParseData(Framework::LocalizationComponent& localizationManager,
               std::string_view dictionaryString, const Framework::UserData& userData);

}  // namespace ZIDI::XmlLocalizationHelper
