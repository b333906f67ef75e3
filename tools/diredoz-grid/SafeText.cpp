// Valid UTF-8, printable names, character widths and CSV cells that stay text.
#include "SafeText.h"

namespace DiredozGrid {

namespace {

/// The bytes of U+FFFD, the replacement character.
constexpr const char* kReplacement = "\xEF\xBF\xBD";

/// The length of the valid UTF-8 character that starts at text[i], or 0 when the bytes there
/// are not one; its code point goes to code.
std::size_t CharacterAt(const std::string& text, std::size_t i, char32_t& code) {
    const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
    const unsigned char first = byte(i);
    if (first < 0x80) {
        code = first;
        return 1;
    }
    std::size_t length = 0;
    char32_t least = 0;  // the smallest code point of this length: shorter forms are overlong
    if (first >= 0xC2 && first <= 0xDF) {
        length = 2;
        code = first & 0x1Fu;
        least = 0x80;
    } else if (first >= 0xE0 && first <= 0xEF) {
        length = 3;
        code = first & 0x0Fu;
        least = 0x800;
    } else if (first >= 0xF0 && first <= 0xF4) {
        length = 4;
        code = first & 0x07u;
        least = 0x10000;
    } else {
        return 0;
    }
    if (text.size() - i < length) {
        return 0;
    }
    for (std::size_t k = 1; k < length; ++k) {
        const unsigned char next = byte(i + k);
        if ((next & 0xC0u) != 0x80u) {
            return 0;
        }
        code = (code << 6) | (next & 0x3Fu);
    }
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        return 0;
    }
    return length;
}

/// Whether the text is valid UTF-8 throughout (most names are, and are then used as they are).
bool IsValid(const std::string& text) {
    char32_t code = 0;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = CharacterAt(text, i, code);
        if (length == 0) {
            return false;
        }
        i += length;
    }
    return true;
}

}  // namespace

std::string ValidUtf8(const std::string& text) {
    if (IsValid(text)) {
        return text;
    }
    std::string out;
    out.reserve(text.size() + 8);
    char32_t code = 0;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = CharacterAt(text, i, code);
        if (length == 0) {
            out += kReplacement;
            ++i;
            continue;
        }
        out.append(text, i, length);
        i += length;
    }
    return out;
}

std::string Printable(const std::string& text) {
    static const char kHex[] = "0123456789abcdef";
    const std::string valid = ValidUtf8(text);
    std::string out;
    out.reserve(valid.size());
    char32_t code = 0;
    for (std::size_t i = 0; i < valid.size();) {
        const std::size_t length = CharacterAt(valid, i, code);
        if (code < 0x20 || code == 0x7F) {
            out += "\\x";
            out += kHex[code >> 4];
            out += kHex[code & 15];
        } else if (code >= 0x80 && code <= 0x9F) {
            out += "\\u00";
            out += kHex[code >> 4];
            out += kHex[code & 15];
        } else {
            out.append(valid, i, length);
        }
        i += length;
    }
    return out;
}

std::size_t Columns(const std::string& text) {
    std::size_t count = 0;
    for (const char c : text) {
        count += (static_cast<unsigned char>(c) & 0xC0u) != 0x80u ? 1 : 0;
    }
    return count;
}

std::string FirstColumns(const std::string& text, std::size_t count) {
    std::size_t end = 0;
    for (std::size_t seen = 0; end < text.size(); ++end) {
        if ((static_cast<unsigned char>(text[end]) & 0xC0u) != 0x80u && seen++ == count) {
            break;
        }
    }
    return text.substr(0, end);
}

std::string MiddleCut(const std::string& text, std::size_t width) {
    const std::size_t columns = Columns(text);
    if (columns <= width) {
        return text;
    }
    if (width == 0) {
        return std::string();
    }
    const std::size_t head = width / 2;  // the ~ and the tail take the rest
    const std::size_t tail = width - 1 - head;
    std::string out = FirstColumns(text, head) + "~";
    // The last tail characters: skip the first columns - tail of them.
    std::size_t start = 0;
    for (std::size_t seen = 0; start < text.size(); ++start) {
        if ((static_cast<unsigned char>(text[start]) & 0xC0u) != 0x80u &&
            seen++ == columns - tail) {
            break;
        }
    }
    return out + text.substr(start);
}

std::string CsvCell(const std::string& text) {
    std::string valid = ValidUtf8(text);
    const bool formula =
        !valid.empty() && std::string("=+-@\t\r").find(valid[0]) != std::string::npos;
    if (!formula && valid.find_first_of(",\"\n\r") == std::string::npos) {
        return valid;
    }
    std::string out = formula ? "\"'" : "\"";
    for (const char c : valid) {
        out += c == '"' ? std::string("\"\"") : std::string(1, c);
    }
    return out + "\"";
}

}  // namespace DiredozGrid
