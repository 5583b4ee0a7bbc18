/*
 * Turns the list of changes into the bytes of the form asked for, built whole in memory and
 * returned as one string. The text form first sorts places in the list by state and service and
 * then words one line for each; the others keep the records' own order. The spreadsheet is made
 * from the CSV bytes, so a change to the table's columns or fields reaches both. JSON is put
 * together by hand, with fixed indents and commas written by whoever places a member, and it alone
 * keeps a missing value apart from an empty one.
 */
#include "exports/release_diff_forms.h"

#include <algorithm>
#include <map>
#include <sstream>

#include "exports/xlsx_output.h"
#include "format/json_string.h"
#include "platform/report_output.h"

namespace ona::exports {
namespace {

// A place for each distinct text, in the order first seen; none is 0, before them all.
class FirstSeen {
 public:
  std::size_t rank(const std::optional<std::string>& text) {
    if (!text) return 0;
    // The size is taken before the insertion, so a new text gets the next number, and a text
    // already there keeps its own: NY, CA, NY give 1, 2, 1.
    return ranks_.try_emplace(*text, ranks_.size() + 1).first->second;
  }

 private:
  std::map<std::string, std::size_t> ranks_;
};

std::string quoted(const std::optional<std::string>& text) {
  return "\"" + text.value_or("") + "\"";
}

// `"name": ` at the depth of a record's members.
void appendMember(std::string& out, std::string_view name) {
  out.append("      \"").append(name).append("\": ");
}

void appendOrNull(std::string& out, const std::optional<std::string>& text) {
  if (text) {
    format::appendJsonString(out, *text);
  } else {
    out += "null";
  }
}

// The first member has no comma before it; each later one brings its own, so "position", written
// outside the lambda because it is an unquoted number, must add it by hand. No line end follows
// the brace, as the caller decides between a comma and the end of the list.
void appendRecord(std::string& out, const Change& c) {
  out += "    {\n";
  appendMember(out, "kind");
  format::appendJsonString(out, kindName(c.kind));
  const auto member = [&out](std::string_view name, const std::optional<std::string>& text) {
    out += ",\n";
    appendMember(out, name);
    appendOrNull(out, text);
  };
  member("state", c.state);
  member("service", c.service);
  member("tariff", c.tariff);
  out += ",\n";
  appendMember(out, "position");
  out += c.position ? std::to_string(*c.position) : "null";
  member("field", c.field);
  member("before", c.before);
  member("after", c.after);
  out += "\n    }";
}

// The order must match the fields of each row pushed in diffForm and the index below.
const std::vector<std::string> kColumns = {"kind",     "state", "service", "tariff",
                                           "position", "field", "before",  "after"};
constexpr std::size_t kPositionColumn = 4;  // a reference's slot, a number

}  // namespace

void appendCompanyJson(std::string& out, std::string_view name, const Company& company) {
  out.append("  \"").append(name).append("\": {\n    \"holding\": ");
  format::appendJsonString(out, company.holding);
  out += ",\n    \"operating\": ";
  format::appendJsonString(out, company.operating);
  out += ",\n    \"statusDate\": ";
  format::appendJsonString(out, company.statusDate);
  out += "\n  }";
}

// Ranks are given in one pass over the records, before any sorting, since they depend on who comes
// first. Records NY, service 1010, NY with a tariff, and NY with service 1010 get the pairs (1,0),
// (0,1), (1,0), (1,1), so the result is 1, 0, 2, 3.
std::vector<std::size_t> textOrder(const std::vector<Change>& changes) {
  FirstSeen states;
  FirstSeen services;
  struct Placed {
    std::size_t state;
    std::size_t service;
    std::size_t index;
  };
  std::vector<Placed> placed;
  placed.reserve(changes.size());
  for (std::size_t i = 0; i < changes.size(); ++i) {
    placed.push_back({states.rank(changes[i].state), services.rank(changes[i].service), i});
  }
  // Stability matters: records with equal pairs, such as several fields of one service, must stay
  // in the records' order.
  std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
    return a.state != b.state ? a.state < b.state : a.service < b.service;
  });
  std::vector<std::size_t> order;
  order.reserve(placed.size());
  for (const Placed& p : placed) order.push_back(p.index);
  return order;
}

// Built in two steps: the first switch names what changed, the second adds what happened to it.
// Added and removed kinds return there with their single value; the rest go on to the "before ->
// after" ending.
std::string changeLine(const Change& change) {
  const std::string state = change.state.value_or("");
  const std::string service = change.service.value_or("");
  std::string line;
  bool names = true;  // the values are names, else tariff codes
  switch (change.kind) {
    case ChangeKind::kCompany:
      line = "company";
      break;
    case ChangeKind::kStateAdded:
    case ChangeKind::kStateRemoved:
    case ChangeKind::kStateRenamed:
      line = "state " + state;
      break;
    case ChangeKind::kServiceAdded:
    case ChangeKind::kServiceRemoved:
    case ChangeKind::kServiceChanged:
      line = "service " + service;
      break;
    case ChangeKind::kTariffAdded:
    case ChangeKind::kTariffRemoved:
    case ChangeKind::kTariffChanged:
      line = "tariff " + state + " " + change.tariff.value_or("");
      break;
    case ChangeKind::kReferenceAdded:
    case ChangeKind::kReferenceRemoved:
    case ChangeKind::kReferenceChanged:
      line =
          "reference " + state + " " + service + " #" + std::to_string(change.position.value_or(0));
      names = false;
      break;
  }
  const auto value = [names](const std::optional<std::string>& text) {
    return names ? quoted(text) : text.value_or("");
  };
  switch (change.kind) {
    case ChangeKind::kStateAdded:
    case ChangeKind::kServiceAdded:
    case ChangeKind::kTariffAdded:
    case ChangeKind::kReferenceAdded:
      return line + " added: " + value(change.after);
    case ChangeKind::kStateRemoved:
    case ChangeKind::kServiceRemoved:
    case ChangeKind::kTariffRemoved:
    case ChangeKind::kReferenceRemoved:
      return line + " removed: " + value(change.before);
    case ChangeKind::kStateRenamed:
      line += " renamed";
      break;
    case ChangeKind::kCompany:
    case ChangeKind::kServiceChanged:
      line += " " + change.field.value_or("") + " changed";
      break;
    // Reached by changed tariffs and changed references, whose lines name no field.
    default:
      line += " changed";
      break;
  }
  return line + ": " + value(change.before) + " -> " + value(change.after);
}

std::string diffForm(const ReleaseDiff& diff, Format format) {
  switch (format) {
    case Format::kText: {
      std::string out;
      for (const std::size_t i : textOrder(diff.changes)) {
        out += changeLine(diff.changes[i]);
        out += '\n';
      }
      return out;
    }
    case Format::kCsv: {
      Table table{kColumns, {}};
      table.rows.reserve(diff.changes.size());
      // A missing value becomes an empty field, the same as an empty text.
      const auto field = [](const std::optional<std::string>& text) -> Value {
        return text.value_or("");
      };
      for (const Change& c : diff.changes) {
        // Both branches are wrapped in Value so that the conditional has one type and a position
        // stays a number in the table.
        const Value position = c.position ? Value(*c.position) : Value(std::string());
        table.rows.push_back({std::string(kindName(c.kind)), field(c.state), field(c.service),
                              field(c.tariff), position, field(c.field), field(c.before),
                              field(c.after)});
      }
      return toCsv(table);
    }
    case Format::kXlsx: {
      // The CSV form as a sheet, the position a number.
      std::ostringstream bytes;
      platform::StreamOutput output(bytes, "the spreadsheet");
      XlsxOutput sheet(output, [](std::size_t column) { return column == kPositionColumn; });
      // The CSV is made by a second call of this function, which ends in the case above and goes
      // no deeper.
      sheet.write(diffForm(diff, Format::kCsv));
      sheet.commit();
      return bytes.str();
    }
    // JSON leaves the switch and is written below.
    case Format::kJson:
      break;
  }
  std::string out = "{\n";
  appendCompanyJson(out, "from", diff.from);
  out += ",\n";
  appendCompanyJson(out, "to", diff.to);
  out += ",\n  \"changes\": ";
  // An empty list stays on one line as [], as dump(2) lays it out.
  if (diff.changes.empty()) {
    out += "[]";
  } else {
    out += "[\n";
    for (std::size_t i = 0; i < diff.changes.size(); ++i) {
      if (i > 0) out += ",\n";
      appendRecord(out, diff.changes[i]);
    }
    out += "\n  ]";
  }
  out += "\n}\n";
  return out;
}

}  // namespace ona::exports
