// Codes the dialogs can never select because no typed line gives them: the prompts take
// the first item of a typed line (platform::firstItem: leading blanks dropped, up to the
// first comma, or between double quotes), no key types a control byte but the tab, and
// the service dialog takes "CODE" and "MENU" as its own commands. Small letters, which
// the dialogs upper-case away, are a finding of their own (hasSmallLetters).
#pragma once

#include <string>
#include <string_view>

#include "check/line_walk.h"

namespace ona::check {

enum class Prompt { kState, kService };

// Why no typed line gives the code at the prompt; empty when one does (small letters
// aside).
std::string untypedReason(std::string_view code, Prompt prompt);

// The error for a code of the record, at its column, that no typed line gives.
void reportUntypedCode(const Record& record, std::size_t column, std::string_view code,
                       Prompt prompt, FileFindings& findings);
inline void checkTypedCode(const Record& record, std::size_t column, std::string_view code,
                           Prompt prompt, FileFindings& findings) {
  // Most codes hold none of the bytes that can stand in the way.
  bool suspect = prompt == Prompt::kService && (code == "CODE" || code == "MENU");
  for (const char c : code) {
    if (static_cast<unsigned char>(c) < 32 || c == '"') suspect = true;
  }
  if (suspect) reportUntypedCode(record, column, code, prompt, findings);
}

}  // namespace ona::check
