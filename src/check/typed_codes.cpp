/*
 * Finds out why a code cannot be entered at a dialog's prompt and words that as a finding.
 * untypedReason gives the first reason that applies, and reportUntypedCode adds a finding only
 * when there is one.
 */
#include "check/typed_codes.h"

#include "check/kinds.h"
#include "check/texts.h"

namespace ona::check {

std::string untypedReason(std::string_view code, Prompt prompt) {
  for (const char c : code) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 32 && byte != '\t') {
      return "it holds the control byte " + byteName(byte) + ", which no key types";
    }
  }
  if (prompt == Prompt::kService && (code == "CODE" || code == "MENU")) {
    return code == "CODE" ? "typed, it opens the code list"
                          : "typed, it goes back to the main menu";
  }
  // Besides giving no reason for an empty code, this return keeps front() below from being called
  // on an empty view, which is undefined.
  if (code.empty()) return "";
  const bool quote = code.find('"') != std::string_view::npos;
  if (code.front() == '"') {
    return "the prompt takes a double quote at the start of an entry as the start of a quoted "
           "one";
  }
  if ((code.front() == ' ' || code.front() == '\t') && quote) {
    return "its leading blank is dropped unless the entry is typed in double quotes, and its "
           "double quote would end them";
  }
  // A comma or an inner quote alone leaves a way to type the code: A,B goes in double quotes and
  // A"B without them, but A,"B fits neither.
  if (code.find(',') != std::string_view::npos && quote) {
    return "its comma ends the entry unless it is typed in double quotes, and its double quote "
           "would end them";
  }
  return "";
}

void reportUntypedCode(const Record& record, std::size_t column, std::string_view code,
                       Prompt prompt, FileFindings& findings) {
  // checkTypedCode also passes on codes that merely look suspect, such as one with a tab; their
  // empty reason ends here.
  const std::string why = untypedReason(code, prompt);
  if (why.empty()) return;
  const bool state = prompt == Prompt::kState;
  findings.add(
      record.line, record.column(column), state ? Kind::kStateUntyped : Kind::kServiceUntyped,
      std::string(state ? "state code " : "service code ") + inQuotes(code) +
          " cannot be typed at the " + (state ? "state" : "service") + " dialog's prompt: " + why +
          ", so menu items " + (state ? "3" : "2") + " and 4 can never select it");
}

}  // namespace ona::check
