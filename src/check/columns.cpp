/*
 * Words the findings for a fixed-column line whose columns are not as they should be. The inline
 * checks in the header settle the ordinary line and call the report functions here only when one
 * fails, so other lines never pay for building strings. Each of these adds at most one finding and
 * keeps no state. Field columns count from 1, offsets into the text from 0.
 */
#include "check/columns.h"

#include <string>
#include <vector>

#include "check/texts.h"
#include "text/cp437.h"

namespace ona::check {

void reportGap(const Record& record, data::Field gap, FileFindings& findings) {
  const std::string_view held = data::cutView(record.text, gap);
  const std::size_t first = held.find_first_not_of(' ');
  if (first == std::string_view::npos) return;
  const std::string where = gap.width == 1
                                ? "column " + std::to_string(gap.column) +
                                      " should be blank: the program skips it, so its "
                                : "columns " + std::to_string(gap.column) + "-" +
                                      std::to_string(gap.column + gap.width - 1) +
                                      " should be blank: the program skips them, so their ";
  // `first` is an offset within the gap: a gap at column 5 holding "  X" gives 2, so column 7.
  findings.add(record.line, record.column(gap.column + first), Kind::kNotBlank,
               where + inQuotes(held) + " is never shown");
}

void reportMissing(const Record& record, std::initializer_list<NamedField> fields,
                   FileFindings& findings) {
  std::vector<const char*> missing;
  for (const NamedField& f : fields) {
    // A field with even one character on the line is not missing: column 10 is missing from 9
    // characters, not from 10.
    if (f.field.column > record.text.size()) missing.push_back(f.name);
  }
  if (missing.empty()) return;
  std::string names;
  for (std::size_t i = 0; i < missing.size(); ++i) {
    if (i > 0) names += i + 1 == missing.size() ? " or " : ", ";
    names += missing[i];
  }
  // Needs the fields in column order, so that the missing ones are the last: with 2 of 3 missing,
  // index 1 is the first of them.
  findings.add(record.line, record.endColumn(), Kind::kMissingFields,
               "the line ends before column " +
                   std::to_string(fields.begin()[fields.size() - missing.size()].field.column) +
                   ": no " + names + " (shown as blanks)");
}

void reportCutCode(const Record& record, const NamedField& code, std::string_view effect,
                   FileFindings& findings) {
  const std::string_view held = data::cutView(record.text, code.field);
  std::string text =
      held.empty()
          ? "the line ends before column " + std::to_string(code.field.column) + ": no " + code.name
          : "the line ends inside the " + std::string(code.name) + ": " + inQuotes(held) + " has " +
                std::to_string(held.size()) + " of its " + std::to_string(code.field.width) +
                " characters";
  findings.add(record.line, held.empty() ? record.endColumn() : record.column(code.field.column),
               Kind::kCutCode, text + std::string(effect));
}

void reportTextAfter(const Record& record, std::size_t lastColumn, FileFindings& findings) {
  // The last column, counted from 1, is also the offset just past it: after column 25 the search
  // starts at offset 25, column 26. Trailing blanks give no finding.
  const std::size_t first = record.text.find_first_not_of(' ', lastColumn);
  if (first == std::string_view::npos) return;
  findings.add(record.line, record.column(first + 1), Kind::kTextAfter,
               "text after column " + std::to_string(lastColumn) + " is never read");
}

bool hasSmallLetters(std::string_view text) {
  // Only a-z and letters above 127 can change; most codes hold neither.
  bool mayChange = false;
  for (const char c : text) {
    // Without the cast, a signed char above 127 would be negative and missed.
    if ((c >= 'a' && c <= 'z') || static_cast<unsigned char>(c) > 127) mayChange = true;
  }
  return mayChange && text::upperCase(text) != text;
}

}  // namespace ona::check
