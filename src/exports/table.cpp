/*
 * Turns a table of named columns into CSV or JSON text, and the data files' code page 437 text
 * into trimmed UTF-8. Cells are expected to be UTF-8 already, so dataText belongs where a table is
 * filled, before toCsv or toJson. Both writers build the whole text in one string and leave
 * quoting and escaping to the format helpers.
 */
#include "exports/table.h"

#include <algorithm>

#include "format/csv_field.h"
#include "format/json_string.h"
#include "text/cp437.h"

namespace ona::exports {
namespace {

std::string csvText(const Value& value) {
  if (const auto* text = std::get_if<std::string>(&value)) return *text;
  if (const auto* number = std::get_if<long>(&value)) return std::to_string(*number);
  return std::get<bool>(value) ? "yes" : "no";
}

void appendCsvRecord(std::string& out, const std::vector<std::string>& fields) {
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) out += ',';
    format::appendCsvField(out, fields[i]);
  }
  out += "\r\n";
}

void appendJsonValue(std::string& out, const Value& value) {
  if (const auto* text = std::get_if<std::string>(&value)) {
    format::appendJsonString(out, *text);
  } else if (const auto* number = std::get_if<long>(&value)) {
    out += std::to_string(*number);
  } else {
    out += std::get<bool>(value) ? "true" : "false";
  }
}

}  // namespace

std::string toCsv(const Table& table) {
  std::string out;
  appendCsvRecord(out, table.columns);
  std::vector<std::string> fields;
  for (const auto& row : table.rows) {
    fields.clear();
    for (const Value& value : row) fields.push_back(csvText(value));
    appendCsvRecord(out, fields);
  }
  return out;
}

std::string toJson(const Table& table) {
  if (table.rows.empty()) return "[]\n";
  std::string out = "[\n";
  for (std::size_t r = 0; r < table.rows.size(); ++r) {
    const std::vector<Value>& row = table.rows[r];
    out += r == 0 ? "  " : ",\n  ";
    // A value without a column name has no key and is left out, and a column beyond the row's end
    // gets no member: two values under three columns make two members. toCsv writes such a row as
    // it stands.
    const std::size_t members = std::min(row.size(), table.columns.size());
    if (members == 0) {
      out += "{}";
      continue;
    }
    out += "{\n";
    for (std::size_t i = 0; i < members; ++i) {
      if (i > 0) out += ",\n";
      out += "    ";
      format::appendJsonString(out, table.columns[i]);
      out += ": ";
      appendJsonValue(out, row[i]);
    }
    out += "\n  }";
  }
  out += "\n]\n";
  return out;
}

std::string dataText(std::string_view cp437) {
  const std::size_t first = cp437.find_first_not_of(' ');
  if (first == std::string_view::npos) return "";
  const std::size_t last = cp437.find_last_not_of(' ');
  // For two blanks, AB and one blank, first is 2 and last is 3, so 2 bytes are kept.
  return text::cp437ToUtf8(cp437.substr(first, last - first + 1));
}

std::string textLines(const std::vector<std::string>& cp437Lines) {
  std::string out;
  for (const std::string& line : cp437Lines) appendTextLine(out, line);
  return out;
}

void appendTextLine(std::string& out, std::string_view cp437Line) {
  const std::size_t end = cp437Line.find_last_not_of(' ');
  // For an empty line or one of blanks alone, end is npos and end + 1 wraps to 0, so only the line
  // end is written.
  text::appendCp437AsUtf8(out, cp437Line.substr(0, end + 1));
  out += '\n';
}

}  // namespace ona::exports
