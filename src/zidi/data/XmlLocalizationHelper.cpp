/*
 * Reads localization strings from XML into the store, for the store's current language. The whole
 * text is parsed first, then each matching dictionary is walked and its strings are added one by
 * one. Faults in the content travel as exceptions up to ParseData, which logs them and answers
 * false; a key the store refuses is logged where it happens and comes back as a plain false.
 */
#include "zidi/data/XmlLocalizationHelper.h"

#include "framework/core/Log.h"
#include "framework/localization/LocalizationComponent.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

namespace ZIDI::XmlLocalizationHelper {
namespace {

// A dictionary string longer than this is refused with its dictionary, as a
// table row that long is: no text of the game comes near it.
constexpr std::size_t kMaxStringBytes = std::size_t{64} * 1024;

// Carries a fault in the dictionary's content out of the nested helpers. ParseData catches it as a
// std::exception, so it does not reach the caller.
class DictionaryFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The view points into the parsed document and is good only while that document lives. An
// attribute that is present but empty passes as "", which is why Value="" is accepted and an empty
// Key needs its own check.
std::string_view RequiredAttribute(const pugi::xml_node& node, const char* name) {
    const pugi::xml_attribute attribute = node.attribute(name);
    if (!attribute) {
        throw DictionaryFormatError(std::string("Element '") + node.name() +
                                    "' has no attribute '" + name + "'.");
    }
    return attribute.value();
}

// Answers false, after the warning, when the store refuses a key.
bool AddStrings(Framework::LocalizationComponent& manager, const pugi::xml_node& dictionary) {
    for (const pugi::xml_node& node : dictionary.children()) {
        // Comments, text and elements of other names are skipped without a warning.
        if (node.type() != pugi::node_element || std::strcmp(node.name(), "String") != 0)
            continue;
        const std::string_view key = RequiredAttribute(node, "Key");
        const std::string_view value = RequiredAttribute(node, "Value");
        if (key.empty())
            throw DictionaryFormatError("Key is invalid.");
        // The limit holds for key and value separately, in bytes: 65536 bytes pass, 65537 do not.
        // The message names the longer of the two.
        if (key.size() > kMaxStringBytes || value.size() > kMaxStringBytes) {
            throw DictionaryFormatError(
                "A string of " + std::to_string(std::max(key.size(), value.size())) +
                " bytes is longer than the " + std::to_string(kMaxStringBytes) +
                " a dictionary string may hold.");
        }
        if (!manager.AddRawString(key, value)) {
            Framework::Log::Warning(
                "Can not add raw string with key '{0}' which may be invalid or duplicate.", key);
            return false;
        }
    }
    return true;
}

}  // namespace

bool ParseData(Framework::LocalizationComponent& localizationManager,
               std::string_view dictionaryString, const Framework::UserData& /*userData*/) {
    try {
        const std::string_view currentLanguage =
            Framework::LanguageName(localizationManager.GetLanguage());
        pugi::xml_document document;
        // Parsing is complete before the first string is added, so malformed XML leaves the store
        // unchanged.
        const pugi::xml_parse_result parsed =
            document.load_buffer(dictionaryString.data(), dictionaryString.size());
        if (!parsed) {
            throw DictionaryFormatError(std::string(parsed.description()) + " at offset " +
                                        std::to_string(parsed.offset) + ".");
        }
        const pugi::xml_node root = document.child("Dictionaries");
        if (!root)
            throw DictionaryFormatError("Root element 'Dictionaries' is missing.");
        for (const pugi::xml_node& dictionary : root.children()) {
            if (dictionary.type() != pugi::node_element ||
                std::strcmp(dictionary.name(), "Dictionary") != 0)
                continue;
            // Language is required on each dictionary the loop reaches, including those of other
            // languages. The loop goes on after a match, so several dictionaries of the current
            // language are all read.
            if (RequiredAttribute(dictionary, "Language") != currentLanguage)
                continue;
            if (!AddStrings(localizationManager, dictionary))
                return false;
        }
        // Also reached when no dictionary matches the current language: that counts as success
        // with nothing added.
        return true;
    } catch (const std::exception& e) {
        Framework::Log::Warning("Can not parse dictionary data with exception '{0}'.", e.what());
        return false;
    }
}

}  // namespace ZIDI::XmlLocalizationHelper
