// The checks every fixed-column record kind makes of its columns: blank gaps, fields the
// line ends before, codes the line end cuts short, text after the last field.
#pragma once

#include <initializer_list>
#include <string_view>

#include "check/line_walk.h"
#include "data/fixed_columns.h"

namespace ona::check {

struct NamedField {
  data::Field field;
  const char* name;  // as the findings name it: "tariff name", ...
};

// Columns the program does not read: a warning when they hold more than blanks. Run for
// several columns of every line, so the usual case is decided here.
void reportGap(const Record& record, data::Field gap, FileFindings& findings);
inline void checkGap(const Record& record, data::Field gap, FileFindings& findings) {
  const std::string_view held = data::cutView(record.text, gap);
  for (const char c : held) {
    if (c != ' ') return reportGap(record, gap, findings);
  }
}

// Fields that lie wholly beyond the end of the line: one warning naming them.
void reportMissing(const Record& record, std::initializer_list<NamedField> fields,
                   FileFindings& findings);
// Run for every line of every file: a line that reaches the last field (the fields are
// in order of column) is decided here.
inline void checkMissing(const Record& record, std::initializer_list<NamedField> fields,
                         FileFindings& findings) {
  if (fields.begin()[fields.size() - 1].field.column > record.text.size()) {
    reportMissing(record, fields, findings);
  }
}

// A code field that the line ends inside or before: a warning whose text goes on with
// `effect`. True when the code is whole.
void reportCutCode(const Record& record, const NamedField& code, std::string_view effect,
                   FileFindings& findings);
inline bool checkWholeCode(const Record& record, const NamedField& code, std::string_view effect,
                           FileFindings& findings) {
  if (record.text.size() >= code.field.column + code.field.width - 1) return true;
  reportCutCode(record, code, effect, findings);
  return false;
}

// Text after the record's last column, which the program never reads.
void reportTextAfter(const Record& record, std::size_t lastColumn, FileFindings& findings);
inline void checkNothingAfter(const Record& record, std::size_t lastColumn,
                              FileFindings& findings) {
  if (record.text.size() > lastColumn) reportTextAfter(record, lastColumn, findings);
}

// True when upper-casing, as the dialogs do with what is typed, changes the text.
bool hasSmallLetters(std::string_view text);

}  // namespace ona::check
