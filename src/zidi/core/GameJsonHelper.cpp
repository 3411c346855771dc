/*
 * Turns records into JSON text and back through two visitors that a record's JsonFields calls once
 * per member. The writer collects the members in an ordered object and dumps it at the end. The
 * reader parses the whole text in its constructor, then looks up each member the record asks for,
 * so the record and not the text decides what is read. A text that can't be used sets one error
 * for the whole reader, while a member that can't be used adds a problem line and leaves its
 * target unchanged.
 */
#include "zidi/core/GameJsonHelper.h"

#include "engine/core/JsonBounds.h"
#include "framework/core/Log.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <limits>

namespace ZIDI {
namespace Json {

struct Writer::Impl {
    // Starts as an empty object, not json's default null, so a record without members gives "{}".
    // The ordered variant keeps insertion order; the plain json type would sort the names.
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
};

Writer::Writer() : impl_(std::make_unique<Impl>()) {}
// Defined here because unique_ptr can delete Impl only where its definition is known.
Writer::~Writer() = default;

void Writer::operator()(std::string_view name, int value) {
    impl_->object[std::string(name)] = value;
}
// The value is stored as a double, so 0.1f is written as 0.10000000149011612. NaN and infinity are
// dumped as null, which the reader treats as an absent member.
void Writer::operator()(std::string_view name, float value) {
    impl_->object[std::string(name)] = value;
}
void Writer::operator()(std::string_view name, double value) {
    impl_->object[std::string(name)] = value;
}
void Writer::operator()(std::string_view name, bool value) {
    impl_->object[std::string(name)] = value;
}
void Writer::operator()(std::string_view name, const std::string& value) {
    impl_->object[std::string(name)] = value;
}
void Writer::operator()(std::string_view name, const std::vector<std::string>& value) {
    impl_->object[std::string(name)] = value;
}

std::string Writer::Text() const {
    // Invalid UTF-8 in a text member must not throw: replace it.
    return impl_->object.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// The implicit constructor only runs json's default one: a null, which cannot throw.
// NOLINTNEXTLINE(bugprone-exception-escape)
struct Reader::Impl {
    nlohmann::json object;
};

// On failure impl_->object stays null, so every later read finds no member and leaves its target
// as it was.
Reader::Reader(std::string_view text) : impl_(std::make_unique<Impl>()) {
    std::string error;
    std::optional<nlohmann::json> parsed = Engine::JsonBounds::Parse<nlohmann::json>(text, &error);
    if (!parsed) {
        // The fixed prefix keeps error_ non-empty whatever the parser reports; Ok() depends on
        // that.
        error_ = "the text can not be read as JSON: " + error;
        return;
    }
    if (!parsed->is_object()) {
        // For the text "[1]" this gives "the JSON value is array, not an object".
        error_ = std::string("the JSON value is ") + parsed->type_name() + ", not an object";
        return;
    }
    impl_->object = std::move(*parsed);
}

Reader::~Reader() = default;

bool Reader::Ok() const {
    return error_.empty();
}

namespace {

// Returns null both for a missing member and for one that is JSON null, so neither counts as a
// problem. The pointer refers into `object` and is good only as long as that lives.
const nlohmann::json* Member(const nlohmann::json& object, std::string_view name) {
    if (!object.is_object())
        return nullptr;
    const auto it = object.find(std::string(name));
    return it == object.end() || it->is_null() ? nullptr : &*it;
}

// A member as a problem line shows it: its head only, as a member may be a
// text of many kilobytes.
std::string Shown(const nlohmann::json& member) {
    constexpr std::size_t kShown = 200;
    std::string text = member.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    if (text.size() > kShown) {
        // The full size is taken before the cut: a dump of 5000 bytes becomes its first 200
        // followed by "... (5000 bytes)".
        const std::size_t size = text.size();
        text.resize(kShown);
        text += "... (" + std::to_string(size) + " bytes)";
    }
    return text;
}

bool FitsInt(const nlohmann::json& v) {
    // Unsigned values must be tested first, as is_number_integer() is true for them too. Read as
    // int64, 18446744073709551615 would turn into -1 and pass the range test below.
    if (v.is_number_unsigned())
        return v.get<std::uint64_t>() <=
               static_cast<std::uint64_t>(std::numeric_limits<int>::max());
    // A number written with a fraction, even 3.0, is stored as floating point and is refused.
    if (!v.is_number_integer())
        return false;
    const std::int64_t n = v.get<std::int64_t>();
    return n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max();
}

}  // namespace

void Reader::operator()(std::string_view name, int& value) {
    const nlohmann::json* m = Member(impl_->object, name);
    if (m == nullptr)
        return;
    if (FitsInt(*m))
        value = static_cast<int>(m->get<std::int64_t>());
    else
        problems_.push_back(std::string(name) + " is not a 32-bit integer: " + Shown(*m));
}

void Reader::operator()(std::string_view name, float& value) {
    const nlohmann::json* m = Member(impl_->object, name);
    if (m == nullptr)
        return;
    // Integers are accepted as well: 3 fills 3.0f.
    if (m->is_number())
        value = m->get<float>();
    else
        problems_.push_back(std::string(name) + " is not a number: " + Shown(*m));
}

void Reader::operator()(std::string_view name, double& value) {
    const nlohmann::json* m = Member(impl_->object, name);
    if (m == nullptr)
        return;
    if (m->is_number())
        value = m->get<double>();
    else
        problems_.push_back(std::string(name) + " is not a number: " + Shown(*m));
}

void Reader::operator()(std::string_view name, bool& value) {
    const nlohmann::json* m = Member(impl_->object, name);
    if (m == nullptr)
        return;
    // Strict about the kind: 0, 1 and "true" are reported as problems, not converted.
    if (m->is_boolean())
        value = m->get<bool>();
    else
        problems_.push_back(std::string(name) + " is not a boolean: " + Shown(*m));
}

void Reader::operator()(std::string_view name, std::string& value) {
    const nlohmann::json* m = Member(impl_->object, name);
    if (m == nullptr)
        return;
    if (m->is_string())
        value = m->get<std::string>();
    else
        problems_.push_back(std::string(name) + " is not a string: " + Shown(*m));
}

void Reader::operator()(std::string_view name, std::vector<std::string>& value) {
    const nlohmann::json* m = Member(impl_->object, name);
    if (m == nullptr)
        return;
    // An empty list passes and replaces the default with an empty one. A single wrong element
    // refuses the whole list: ["a", 1] leaves `value` untouched.
    const bool allStrings = m->is_array() && std::all_of(m->begin(), m->end(), [](const auto& e) {
                                return e.is_string();
                            });
    if (allStrings)
        value = m->get<std::vector<std::string>>();
    else
        problems_.push_back(std::string(name) + " is not a list of strings: " + Shown(*m));
}

}  // namespace Json

void GameJsonHelper::ToObject(std::type_index /*objectType*/, std::string_view /*json*/) {
    throw NotSupportedError("ToObject(Type objectType, string json)");
}

void GameJsonHelper::LogProblems(const Json::Reader& reader) {
    for (const std::string& problem : reader.Problems()) {
        // The problem goes in as an argument, not as the format text, because it quotes raw JSON
        // that may hold braces.
        Framework::Log::Warning("JSON member {0}; the default value is kept.", problem);
    }
}

}  // namespace ZIDI
