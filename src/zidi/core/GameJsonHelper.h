#pragma once
// The game's JSON adapter: turns records into JSON text and back. A record
// names its members once, in a static template that both directions use:
//
//   struct Point {
//       int X = 0;
//       int Y = 0;
//       template <class Self, class Visitor>
//       static void JsonFields(Self& self, Visitor& v) { v("X", self.X); v("Y", self.Y); }
//   };
//
// Members are written in that order. Reading fills the members present in the
// text and keeps the record's defaults for the others.

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace ZIDI {

// Raised by the operations the adapter does not offer.
class NotSupportedError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

namespace Json {

class Writer {
public:
    Writer();
    ~Writer();
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    void operator()(std::string_view name, int value);
    void operator()(std::string_view name, float value);
    void operator()(std::string_view name, double value);
    void operator()(std::string_view name, bool value);
    void operator()(std::string_view name, const std::string& value);
    void operator()(std::string_view name, const std::vector<std::string>& value);
    std::string Text() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Reads the members of one JSON object; a member of the wrong kind or range
// keeps the record's value and is listed in Problems().
class Reader {
public:
    // Check Ok() before reading: false when the text is not one JSON object.
    explicit Reader(std::string_view text);
    ~Reader();
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    bool Ok() const;
    const std::string& Error() const { return error_; }
    const std::vector<std::string>& Problems() const { return problems_; }

    void operator()(std::string_view name, int& value);
    void operator()(std::string_view name, float& value);
    void operator()(std::string_view name, double& value);
    void operator()(std::string_view name, bool& value);
    void operator()(std::string_view name, std::string& value);
    void operator()(std::string_view name, std::vector<std::string>& value);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string error_;
    std::vector<std::string> problems_;
};

}  // namespace Json

class GameJsonHelper {
public:
    template <class T>
    static std::string ToJson(const T& obj) {
        Json::Writer writer;
        T::JsonFields(obj, writer);
        return writer.Text();
    }

    // A new T filled from the JSON object's members of the same names; none,
    // with the reason in `error`, when the text is not a JSON object. Members
    // of the wrong kind keep their defaults and are logged.
    template <class T>
    static std::optional<T> ToObject(std::string_view json, std::string* error = nullptr) {
        Json::Reader reader(json);
        if (!reader.Ok()) {
            if (error != nullptr)
                *error = reader.Error();
            return std::nullopt;
        }
        T obj{};
        T::JsonFields(obj, reader);
        LogProblems(reader);
        return obj;
    }

    // Reading into a type known only at run time is not offered: always
    // raises NotSupportedError "ToObject(Type objectType, string json)".
    [[noreturn]] static void ToObject(std::type_index objectType, std::string_view json);

private:
    static void LogProblems(const Json::Reader& reader);
};

}  // namespace ZIDI
