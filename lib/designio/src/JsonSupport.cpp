// Design input and output: reading files, parsing JSON without recursion and with exact
// integers, key paths for messages, and checked access to values.
#include "JsonSupport.h"
#include "JsonText.h"

#include <rapidjson/error/en.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <vector>

namespace Designio {
namespace Json {

namespace {

/// Files larger than this are refused: the parser counts in 32 bits.
constexpr std::uint64_t kMaxFileSize = std::uint64_t(1) << 31;

/// Passes the parser's events on to a document, reading numbers on its own: an integer that
/// fits 64 bits stays exact, any other number becomes a double by the C library.
class NumberReader {
public:
    explicit NumberReader(rapidjson::Document& document) : document_(document) {}

    bool Null() { return document_.Null(); }
    bool Bool(bool value) { return document_.Bool(value); }
    bool Int(int value) { return document_.Int(value); }
    bool Uint(unsigned value) { return document_.Uint(value); }
    bool Int64(std::int64_t value) { return document_.Int64(value); }
    bool Uint64(std::uint64_t value) { return document_.Uint64(value); }
    bool Double(double value) { return document_.Double(value); }
    bool String(const char* text, rapidjson::SizeType length, bool copy) {
        return document_.String(text, length, copy);
    }
    bool StartObject() { return document_.StartObject(); }
    bool Key(const char* text, rapidjson::SizeType length, bool copy) {
        return document_.Key(text, length, copy);
    }
    bool EndObject(rapidjson::SizeType count) { return document_.EndObject(count); }
    bool StartArray() { return document_.StartArray(); }
    bool EndArray(rapidjson::SizeType count) { return document_.EndArray(count); }

    // With numbers read as strings, the parser hands every number to this method as its text, so
    // the typed number methods above are not reached from this run. The copy flag is ignored
    // because the text is copied into a string first. Traced: "-9223372036854775808" fits and
    // becomes an Int64; "9223372036854775808" is one past the limit, so strtod makes it a double;
    // "1.5" and "1e3" fail the digit test and become the doubles 1.5 and 1000.
    bool RawNumber(const char* text, rapidjson::SizeType length, bool) {
        const std::string number(text, length);
        std::int64_t value = 0;
        if (ReadInteger(number, value)) {
            return document_.Int64(value);
        }
        return document_.Double(std::strtod(number.c_str(), nullptr));
    }

private:
    /// An optional minus and digits only, within 64 bits.
    static bool ReadInteger(const std::string& text, std::int64_t& value) {
        // A lone "-" leaves no digits (first equals the size), so it is not an integer.
        const bool negative = !text.empty() && text[0] == '-';
        const std::size_t first = negative ? 1 : 0;
        if (first >= text.size()) {
            return false;
        }
        std::uint64_t magnitude = 0;
        // A negative number may reach 2^63, one more than the positive limit of 2^63 - 1.
        const std::uint64_t limit =
            negative ? std::uint64_t(std::numeric_limits<std::int64_t>::max()) + 1
                     : std::uint64_t(std::numeric_limits<std::int64_t>::max());
        for (std::size_t i = first; i < text.size(); ++i) {
            const char c = text[i];
            if (c < '0' || c > '9') {
                return false;
            }
            const unsigned digit = static_cast<unsigned>(c - '0');
            // This is magnitude * 10 + digit > limit, rearranged so that nothing overflows. For a
            // positive number with magnitude 922337203685477580, the digit 7 passes ((limit - 7) /
            // 10 equals the magnitude), while 8 fails.
            if (magnitude > (limit - digit) / 10) {
                return false;
            }
            magnitude = magnitude * 10 + digit;
        }
        // Unsigned negation wraps modulo 2^64, so a magnitude of 2^63 gives the bit pattern of the
        // most negative int64 without a signed overflow.
        value = negative ? static_cast<std::int64_t>(0 - magnitude)
                         : static_cast<std::int64_t>(magnitude);
        return true;
    }

    rapidjson::Document& document_;  // receives the values
};

/// Runs the parser for Document::Populate and keeps its result.
class ParseRun {
public:
    // Only a reference to the text is kept, so the string must outlive the run. Document::Populate
    // calls operator() with the document that receives the events.
    explicit ParseRun(const std::string& text) : text_(text) {}

    bool operator()(rapidjson::Document& document) {
        // Numbers come as text (the parser's own conversion of exponents is not trusted with
        // every input); iterative parsing keeps deep nesting off the stack.
        constexpr unsigned kFlags =
            rapidjson::kParseIterativeFlag | rapidjson::kParseNumbersAsStringsFlag;
        rapidjson::Reader reader;
        rapidjson::MemoryStream stream(text_.data(), text_.size());
        NumberReader handler(document);
        result_ = reader.Parse<kFlags>(stream, handler);
        // Tell counts the bytes the parser consumed. Parse compares that count with the text's
        // size.
        end_ = stream.Tell();
        return !result_.IsError();
    }

    const rapidjson::ParseResult& Result() const { return result_; }
    std::size_t End() const { return end_; }

private:
    const std::string& text_;        // the text being parsed
    rapidjson::ParseResult result_;  // what the parser said
    std::size_t end_ = 0;            // where it stopped
};

[[noreturn]] void FailAt(const std::string& text, const std::string& source, std::size_t offset,
                         const std::string& message) {
    std::size_t line = 1;
    std::size_t lineStart = 0;
    const std::size_t end = offset < text.size() ? offset : text.size();
    for (std::size_t i = 0; i < end; ++i) {
        if (text[i] == '\n') {
            ++line;
            lineStart = i + 1;
        }
    }
    std::ostringstream out;
    out << source << ":" << line << ":" << (offset - lineStart + 1) << ": " << message;
    throw DesignError(out.str());
}

/// Keys longer than this are shortened in key paths, so that a message stays one readable line.
constexpr std::size_t kShownKeyLength = 64;

/// The length of the first bytes of a key that a key path shows: the whole key when it is
/// short, else a cut that does not split a UTF-8 character.
std::size_t ShownLength(const char* key, std::size_t length) {
    if (length <= kShownKeyLength) {
        return length;
    }
    std::size_t cut = kShownKeyLength;
    // Steps back while the byte at the cut is a UTF-8 continuation byte (10xxxxxx), so the cut
    // falls on the first byte of a character. Reading key[64] stays inside the key because length
    // is over 64. If a two-byte character sits at bytes 63 and 64, byte 64 is a continuation, and
    // 63 bytes are shown.
    while (cut > 0 && (static_cast<unsigned char>(key[cut]) & 0xC0) == 0x80) {
        --cut;
    }
    return cut;
}

// A simple key is ASCII letters, underscores and digits, not starting with a digit and not empty.
// "pins" and "_a2" pass; "2x", "a-b" and "" do not, and Path brackets them instead.
bool IsSimpleKey(const char* key, std::size_t length) {
    if (length == 0) {
        return false;
    }
    for (std::size_t i = 0; i < length; ++i) {
        const char c = key[i];
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
        if (!letter && (i == 0 || c < '0' || c > '9')) {
            return false;
        }
    }
    return true;
}

// Returns phrases with their article, to follow "found" in messages. The last return covers any
// type the switch does not list.
const char* TypeName(const rapidjson::Value& value) {
    switch (value.GetType()) {
    case rapidjson::kNullType:
        return "null";
    case rapidjson::kFalseType:
    case rapidjson::kTrueType:
        return "a boolean";
    case rapidjson::kObjectType:
        return "an object";
    case rapidjson::kArrayType:
        return "an array";
    case rapidjson::kStringType:
        return "a string";
    case rapidjson::kNumberType:
        return "a number";
    }
    return "a value";
}

}  // namespace

std::string ReadFile(const std::string& path) {
    struct stat status {};
    // stat runs before the file is opened, so that a folder or a file that is too large is named
    // as such instead of failing later.
    if (stat(path.c_str(), &status) != 0) {
        throw DesignError(path + ": cannot open: " + std::strerror(errno));
    }
    if (S_ISDIR(status.st_mode)) {
        throw DesignError(path + ": cannot open: it is a folder");
    }
    if (static_cast<std::uint64_t>(status.st_size) >= kMaxFileSize) {
        throw DesignError(path + ": cannot open: the file is larger than 2 GiB");
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw DesignError(path + ": cannot open: " + std::strerror(errno));
    }
    std::string text;
    // Reads the size stat gave, then shrinks to what was actually read, in case the file got
    // shorter after stat.
    if (status.st_size > 0) {
        text.resize(static_cast<std::size_t>(status.st_size));
        in.read(&text[0], status.st_size);
        text.resize(static_cast<std::size_t>(in.gcount()));
    } else {
        // Files that tell no size, such as pipes, are read to their end.
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Only bad() counts as a failure. A read that stops short at the end sets eofbit and failbit
    // but keeps the bytes it got.
    if (in.bad()) {
        throw DesignError(path + ": cannot read");
    }
    return text;
}

void Parse(const std::string& text, const std::string& source, rapidjson::Document& document) {
    if (text.size() >= kMaxFileSize) {
        throw DesignError(source + ": the text is larger than 2 GiB");
    }
    ParseRun run(text);
    document.Populate(run);
    // The parser's offset is in bytes. FailAt turns it into a line and a column.
    if (run.Result().IsError()) {
        FailAt(text, source, run.Result().Offset(),
               rapidjson::GetParseError_En(run.Result().Code()));
    }
    if (run.End() != text.size()) {
        // Only a zero byte stops the parser before the end of the text.
        FailAt(text, source, run.End(), "Unexpected zero byte.");
    }
}

std::string Where::Path() const {
    std::vector<const Where*> chain;
    // Walks from this value up to the root, which is left out, then spells the chain from the root
    // down. Example: root, "instances", 2, "pins" gives "instances[2].pins". An empty chain is the
    // root itself.
    for (const Where* where = this; where && where->kind_ != Root; where = where->parent_) {
        chain.push_back(where);
    }
    if (chain.empty()) {
        return "the top level";
    }
    std::string path;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const Where& where = **it;
        if (where.kind_ == Index) {
            path += "[" + std::to_string(where.index_) + "]";
            continue;
        }
        // npos marks a key given as a zero-terminated string by the const char* constructor.
        const std::size_t length =
            where.keyLength_ == npos ? std::strlen(where.key_) : where.keyLength_;
        const std::size_t shown = ShownLength(where.key_, length);
        // An unusual key, such as "a b", is written in brackets as a quoted, escaped string: ["a
        // b"].
        if (shown == length && IsSimpleKey(where.key_, length)) {
            if (!path.empty()) {
                path += '.';
            }
            path.append(where.key_, length);
        } else {
            // A long key is shown by its first characters and the bytes it has in all.
            path += '[';
            AppendString(path, where.key_, shown);
            if (shown != length) {
                // Puts the dots before the closing quote that AppendString just wrote. A 100-byte
                // key therefore reads ["first 64 bytes..." (100 bytes)].
                path.insert(path.size() - 1, "...");
                path += " (" + std::to_string(length) + " bytes)";
            }
            path += ']';
        }
    }
    return path;
}

void Checker::Fail(const Where& where, const std::string& message) const {
    throw DesignError(source_ + ": " + where.Path() + ": " + message);
}

void Checker::Object(const rapidjson::Value& value, const Where& where) const {
    if (!value.IsObject()) {
        Fail(where, std::string("expected an object, found ") + TypeName(value));
    }
}

void Checker::Array(const rapidjson::Value& value, const Where& where) const {
    if (!value.IsArray()) {
        Fail(where, std::string("expected an array, found ") + TypeName(value));
    }
}

// Fail throws, so the return below is reached only by a string. Passing the stored length keeps
// zero bytes inside the string.
std::string Checker::String(const rapidjson::Value& value, const Where& where) const {
    if (!value.IsString()) {
        Fail(where, std::string("expected a string, found ") + TypeName(value));
    }
    return std::string(value.GetString(), value.GetStringLength());
}

int Checker::Int(const rapidjson::Value& value, const Where& where) const {
    // IsInt holds only for integers within int's range. A 64-bit integer, or a number read as a
    // double such as 1.5 or 3.0, is a number but not an Int, so it gets the 32-bit message.
    if (!value.IsInt()) {
        Fail(where, value.IsNumber()
                        ? "expected a whole number that fits 32 bits"
                        : std::string("expected an integer, found ") + TypeName(value));
    }
    return value.GetInt();
}

bool Checker::Bool(const rapidjson::Value& value, const Where& where) const {
    if (!value.IsBool()) {
        Fail(where, std::string("expected true or false, found ") + TypeName(value));
    }
    return value.GetBool();
}

// A name exactly kMaxNameLength bytes long is still accepted.
void Checker::NameLength(std::size_t length, const Where& where) const {
    if (length > kMaxNameLength) {
        Fail(where, "the name is " + std::to_string(length) + " bytes long, longer than the " +
                        std::to_string(kMaxNameLength) + " bytes a name may have");
    }
}

// FindMember with a plain C string measures the key with strlen, so the key is matched up to its
// first zero byte. The pointer returned points into the object and lives as long as the document.
const rapidjson::Value* Checker::Find(const rapidjson::Value& object, const char* key) {
    auto it = object.FindMember(key);
    return it == object.MemberEnd() ? nullptr : &it->value;
}

// Both tests are needed because a parsed object keeps every member, repeated keys included. Each
// key is first matched against the allowed list, so a repeated unknown key is reported as unknown.
// The first fault throws, naming the key's own path.
void Checker::Keys(const rapidjson::Value& object, const Where& where,
                   std::initializer_list<const char*> allowed) const {
    std::set<std::string> seen;
    for (auto it = object.MemberBegin(); it != object.MemberEnd(); ++it) {
        const std::string key(it->name.GetString(), it->name.GetStringLength());
        bool known = false;
        for (const char* name : allowed) {
            known = known || key == name;
        }
        if (!known) {
            Fail(Where(where, it->name), "unknown key");
        }
        if (!seen.insert(key).second) {
            Fail(Where(where, it->name), "key given twice");
        }
    }
}

void AppendString(std::string& out, const char* text, std::size_t length) {
    static const char kHex[] = "0123456789abcdef";
    out += '"';
    for (std::size_t i = 0; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            if (c < 0x20) {
                out += "\\u00";
                out += kHex[c >> 4];
                out += kHex[c & 15];
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    out += '"';
}

}  // namespace Json

// Returns the whole string quoted and escaped as a JSON string.
std::string JsonQuote(const std::string& text) {
    std::string out;
    Json::AppendString(out, text);
    return out;
}

}  // namespace Designio
