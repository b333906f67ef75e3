// Names from an input as each output may show them: always valid UTF-8 (each byte that is not
// part of a valid character becomes U+FFFD), control characters spelled out for a terminal or
// a page, spreadsheet cells that cannot run as formulas, and widths counted in characters.
#pragma once

#include <cstddef>
#include <string>

namespace DiredozGrid {

/// The text with each byte that does not belong to a valid UTF-8 character (a stray
/// continuation byte, a sequence cut short, an overlong form, a surrogate, a code point past
/// U+10FFFF) replaced by U+FFFD; valid text is returned as it is.
std::string ValidUtf8(const std::string& text);

/// ValidUtf8 with every control character written out: C0 controls and DEL as \xNN, C1
/// controls (U+0080 to U+009F) as \u00NN, so that a name cannot move a terminal's cursor,
/// change its colours or end a line.
std::string Printable(const std::string& text);

/// The characters of valid UTF-8 text, which the text format takes as its display columns.
std::size_t Columns(const std::string& text);

/// The first count characters of valid UTF-8 text, never a part of one.
std::string FirstColumns(const std::string& text, std::size_t count);

/// Printable text fitted to width characters: as it is when it fits, else its first and last
/// characters around a ~ in the middle, so that both ends of a long name stay readable
/// ("$flatten\x_aq_top~dcache_wen" rather than a cut after the prefix).
std::string MiddleCut(const std::string& text, std::size_t width);

/// One CSV cell: ValidUtf8, quoted when it holds a comma, a quote, a line feed or a carriage
/// return; a cell that starts with =, +, -, @, a tab or a carriage return is quoted with a
/// single quote in front, so that a spreadsheet takes it as text and never as a formula.
std::string CsvCell(const std::string& text);

}  // namespace DiredozGrid
