// What a command gives out as a table of named columns, one row per record, in the
// three forms of --format: CSV by RFC 4180 (a header row, CR LF line ends, a field in
// double quotes when it holds a comma, a double quote or a line end), JSON (an array of
// objects, one member per column in column order), or text lines drawn by the command.
// Texts in a table are UTF-8.
#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace ona::exports {

enum class Format { kText, kCsv, kJson, kXlsx };

// A field: text, a number, or yes/no (true/false in JSON).
using Value = std::variant<std::string, long, bool>;

struct Table {
  std::vector<std::string> columns;
  std::vector<std::vector<Value>> rows;
};

std::string toCsv(const Table& table);
// Laid out as nlohmann::json's dump(2) lays out the same array, with a line end after it.
std::string toJson(const Table& table);

// A field of the data files as a table holds it: without its leading and trailing
// blanks, every code page 437 byte as its UTF-8 glyph.
std::string dataText(std::string_view cp437);

// Text lines for a terminal: each screen line of the program (code page 437) in UTF-8,
// without trailing blanks, ended by LF.
std::string textLines(const std::vector<std::string>& cp437Lines);

// One line of textLines, appended to `out`.
void appendTextLine(std::string& out, std::string_view cp437Line);

}  // namespace ona::exports
