// Design input and output: what the JSON readers and the writer share: whole files, parsing
// without recursion, exact integers, and checked access that names a fault's key path.
#pragma once

#include "DesignError.h"

#include <rapidjson/document.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>

namespace Designio {
namespace Json {

/// The longest name (of an instance, a port, a pin, a net or a module) the readers take, in
/// bytes; a longer one is refused at reading with a message that names where it stands.
constexpr std::size_t kMaxNameLength = std::size_t(64) * 1024;

/// The whole content of a file; a file that cannot be read throws DesignError naming it.
std::string ReadFile(const std::string& path);

/// Parses text as one JSON value. A syntax error throws DesignError naming the source, the
/// line and the column. Numbers without fraction or exponent that fit 64 bits are integers.
void Parse(const std::string& text, const std::string& source, rapidjson::Document& document);

/// Where a value sits in a document: a chain of keys and indices from the root, kept on the
/// stack of the walk that reads the document and spelled out only for a message.
class Where {
public:
    /// The root.
    Where() = default;
    Where(const Where& parent, const char* key) : parent_(&parent), key_(key), kind_(Key) {}
    Where(const Where& parent, const rapidjson::Value& key)
        : parent_(&parent), key_(key.GetString()), keyLength_(key.GetStringLength()), kind_(Key) {}
    Where(const Where& parent, std::size_t index) : parent_(&parent), index_(index), kind_(Index) {}

    /// "instances[2].pins[0].range"; an unusual key is written as ["key"].
    std::string Path() const;

private:
    enum Kind { Root, Key, Index };

    const Where* parent_ = nullptr;  // the value this one sits in
    const char* key_ = nullptr;      // the key, for Key
    std::size_t keyLength_ = npos;   // its length, or npos for a terminated string
    std::size_t index_ = 0;          // the index, for Index
    Kind kind_ = Root;               // how this value hangs from its parent

    static constexpr std::size_t npos = static_cast<std::size_t>(-1);
};

/// Checked access to the values of one document.
class Checker {
public:
    explicit Checker(std::string source) : source_(std::move(source)) {}

    const std::string& Source() const { return source_; }
    /// Throws DesignError "source: path: message".
    [[noreturn]] void Fail(const Where& where, const std::string& message) const;

    void Object(const rapidjson::Value& value, const Where& where) const;
    void Array(const rapidjson::Value& value, const Where& where) const;
    std::string String(const rapidjson::Value& value, const Where& where) const;
    int Int(const rapidjson::Value& value, const Where& where) const;
    bool Bool(const rapidjson::Value& value, const Where& where) const;
    /// Refuses a name longer than kMaxNameLength.
    void NameLength(std::size_t length, const Where& where) const;
    /// A member of an object, or null when it has none of that key.
    static const rapidjson::Value* Find(const rapidjson::Value& object, const char* key);
    /// Refuses keys other than the allowed ones, and keys given twice.
    void Keys(const rapidjson::Value& object, const Where& where,
              std::initializer_list<const char*> allowed) const;

private:
    std::string source_;  // the file or source name, first in every message
};

/// Appends text as a JSON string, with quotes.
void AppendString(std::string& out, const char* text, std::size_t length);
inline void AppendString(std::string& out, const std::string& text) {
    AppendString(out, text.data(), text.size());
}

}  // namespace Json
}  // namespace Designio
