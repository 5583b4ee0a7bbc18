// The changes between two releases (release_diff.h) in the three forms of `diff`, which
// the web view's changes pages give byte for byte:
//   - text: one line a change, grouped by state and then by service, as a mail reads
//     them; what concerns no state first (the company, the services);
//   - CSV by RFC 4180, as exports/table.h writes a table: a header row of the record's
//     names (kind, state, service, tariff, position, field, before, after), one row a
//     change, an empty field where a record has none;
//   - JSON: {"from": company, "to": company, "changes": [records]}, the company as
//     `report --format json` gives it, a record's missing parts null; laid out as
//     nlohmann::json's dump(2), with a line end after it;
//   - xlsx: the CSV form as one sheet of a spreadsheet (xlsx_output.h).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "exports/release_diff.h"
#include "exports/table.h"

namespace ona::exports {

// The changes' places in the records in the order of the text form: those of no state
// first, then each state's, the states in the order the records first name them; within
// each, those of no service first, then each service's, in the order the records first
// name them; otherwise in the records' order.
std::vector<std::size_t> textOrder(const std::vector<Change>& changes);

// The line of the text form for one change, without its line end: what changed, then the
// texts before and after (a name in double quotes, a tariff code as it stands):
//   company statusDate changed: "06/30/26" -> "12/31/26"
//   state NY renamed: "New York" -> "New York State"
//   service 1010 productName changed: "ShoreLine" -> "ShoreLine Plus"
//   tariff NY 002 added: "NY Tariff Two Sec. 2"
//   reference NY 1010 #2 changed: 002 -> 004
std::string changeLine(const Change& change);

// The bytes of the form: text lines ended by LF (none when nothing changed), the CSV, the
// JSON document, or the CSV's rows as a spreadsheet (xlsx_output.h), the position a number.
std::string diffForm(const ReleaseDiff& diff, Format format);

// The company as the member `name` of a JSON document, as the JSON form has "from" and
// "to": `  "name": {` and its three members, without a line end after the `}`.
void appendCompanyJson(std::string& out, std::string_view name, const Company& company);

}  // namespace ona::exports
