/*
 * Turns the references of a report's pass into CSV rows or JSON objects. The constructor writes
 * the opening, each referenceWritten call adds one record to a buffer, and finish must be called
 * once after the last of them to close the form and write what the buffer still holds. A record is
 * joined from a state part, a service part, the slot and a tariff tail, which are kept already
 * encoded so that repeated texts are not converted again.
 */
#include "report/reference_forms.h"

#include "format/csv_field.h"
#include "format/json_string.h"
#include "text/cp437.h"

namespace ona::report {
namespace {

constexpr std::size_t kEntries = 1024;
constexpr std::size_t kPiece = std::size_t{1} << 16;

// The text without its leading and trailing blanks, as exports::dataText cuts it.
std::string_view trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  // Without this return, substr would be given npos as its start and throw for a blank text.
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// A JSON member's start at the depth of a reference's members: `      "name": `.
void appendMember(std::string& out, std::string_view name) {
  out.append("      \"").append(name).append("\": ");
}

}  // namespace

ReferenceForms::ReferenceForms(const program::Program& program, Form form,
                               platform::ReportOutput& output)
    : program_(program), form_(form), output_(output), names_(program.data, program.lookups) {
  // The extra 1024 bytes leave room for the record that takes the buffer past a full piece, as the
  // size is checked only after a record is complete.
  rows_.reserve(kPiece + 1024);
  std::string start;
  if (form_ == Form::kCsv) {
    start =
        "stateCode,stateName,serviceCode,genericName,productName,serviceFound,slot,tariffCode,"
        "tariffName,tariffState,found\r\n";
  } else {
    const data::DetailHeader& header = program.data.header;
    start = "{\n  \"company\": {\n    \"holding\": ";
    appendText(start, header.holdingCompanyName);
    start += ",\n    \"operating\": ";
    appendText(start, header.companyName);
    start += ",\n    \"statusDate\": ";
    appendText(start, header.statusDate);
    // The array is not opened yet: the first reference adds "[", or finish adds "[]" when there
    // was none.
    start += "\n  },\n  \"references\": ";
  }
  output_.write(start);
}

// A true second value obliges the caller to fill the text at once, because the entry is already
// marked as holding this position or code.
std::pair<std::string*, bool> ReferenceForms::PartCache::find(std::size_t position,
                                                              std::string_view code) {
  // Codes not found have no position to be kept under, so only the latest is remembered: unknown
  // codes X, X, Y, X make the text three times.
  if (position == 0) {
    const bool make = !anyMiss_ || !data::sameText(code, missCode_);
    if (make) {
      missCode_ = code;
      anyMiss_ = true;
    }
    return {&missText_, make};
  }
  // Sized once, at the first code found, and not again, so pointers handed out earlier stay valid.
  if (entries_.empty()) entries_.resize(kEntries);
  // Positions 5 and 1029 share entry 5; the stored position tells them apart, and the later one
  // replaces the other's text. Real positions start at 1, so a fresh entry, holding 0, never
  // matches.
  Cached& cached = entries_[position % kEntries];
  const bool make = cached.position != position;
  cached.position = position;
  return {&cached.text, make};
}

void ReferenceForms::appendEncoded(std::string& out, std::string_view utf8) const {
  if (form_ == Form::kCsv) return format::appendCsvField(out, utf8);
  format::appendJsonString(out, utf8);
}

void ReferenceForms::appendText(std::string& out, std::string_view cp437) {
  const std::string_view text = trimmed(cp437);
  // Printable ASCII that the form need not quote or escape (most texts) stands as it is.
  const char special = form_ == Form::kCsv ? ',' : '\\';
  bool plain = true;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // Bytes from 0x80 up are not UTF-8 by themselves and must be converted. The special character
    // depends on the form: A,B is plain in JSON but needs quotes in CSV.
    if (byte < 0x20 || byte >= 0x7f || c == '"' || c == special) {
      plain = false;
      break;
    }
  }
  if (plain) {
    if (form_ == Form::kCsv) {
      out += text;
    } else {
      out.append(1, '"').append(text).append(1, '"');
    }
    return;
  }
  utf8_.clear();
  text::appendCp437AsUtf8(utf8_, text);
  appendEncoded(out, utf8_);
}

void ReferenceForms::referenceWritten(const WrittenReference& reference) {
  const data::AreaRecord& area = reference.area;
  const data::TariffRefRecord& record = reference.record;
  const bool csv = form_ == Form::kCsv;
  const char* const separator = csv ? "," : ",\n";

  // The remembered code and name start empty, so without the count test a first area with both
  // empty would seem unchanged and its part would never be made.
  if (count_ == 0 || area.stateCode != stateCode_ || area.areaName != stateName_) {
    stateCode_ = area.stateCode;
    stateName_ = area.areaName;
    statePart_.clear();
    if (!csv) appendMember(statePart_, "stateCode");
    appendText(statePart_, area.stateCode);
    statePart_ += separator;
    if (!csv) appendMember(statePart_, "stateName");
    appendText(statePart_, area.areaName);
    statePart_ += separator;
  }
  // The service's part, made once for its position (or for an unknown code, once in a row).
  const std::size_t service = lookup::findReferencedService(program_.lookups, record.serviceCode);
  // A position past the end of the table means the code was not found; it becomes 0, the cache's
  // key for misses.
  const bool serviceFound = service <= program_.data.services.size();
  const auto [servicePart, makeService] =
      services_.find(serviceFound ? service : 0, record.serviceCode);
  if (makeService) {
    std::string& part = *servicePart;
    part.clear();
    const auto field = [&](std::string_view name, std::string_view cp437) {
      if (!csv) appendMember(part, name);
      appendText(part, cp437);
      part += separator;
    };
    // An unknown service takes its names from a default entry, so the record keeps all its fields.
    const data::ServiceEntry entry =
        serviceFound ? program_.data.services[service - 1] : data::ServiceEntry{};
    field("serviceCode", record.serviceCode);
    field("genericName", entry.genericName);
    field("productName", entry.productName);
    if (csv) {
      part += serviceFound ? "yes," : "no,";
    } else {
      appendMember(part, "serviceFound");
      part += serviceFound ? "true,\n" : "false,\n";
      // The part ends with the name of the slot member, so that the digit added below is its
      // value.
      appendMember(part, "slot");
    }
  }

  // Slots count from 1, and at() throws for a slot outside the record.
  const std::string_view code = record.tariffCodeSlot.at(reference.slot - 1);
  // The lookup takes the state as well as the code, so it is made for each reference; only the
  // text of its result is cached.
  const std::size_t at = names_.tariffAt(area.stateCode, code);
  const bool found = at <= program_.data.tariffs.size();
  // The tail of a found tariff, made once for its position (which only its own code
  // reaches).
  const auto [tail, make] = tariffs_.find(found ? at : 0, code);
  if (make) makeTail(*tail, code, found ? at : 0);
  // The separating comma is written before a record, not after it, so the last object has none
  // behind it.
  if (form_ == Form::kJson) rows_ += count_ == 0 ? "[\n    {\n" : ",\n    {\n";
  rows_ += statePart_;
  rows_ += *servicePart;
  // A single digit is written, so this holds for slots 1 to 9 only.
  rows_ += static_cast<char>('0' + reference.slot);
  rows_ += separator;
  rows_ += *tail;
  ++count_;
  if (rows_.size() >= kPiece) flushRows();
}

// The tariff code, the name and state of the tariff at `position` (none for 0) and whether
// it was found, each as the form writes them.
void ReferenceForms::makeTail(std::string& tail, std::string_view code, std::size_t position) {
  const bool csv = form_ == Form::kCsv;
  const bool found = position != 0;
  tail.clear();
  if (!csv) appendMember(tail, "tariffCode");
  appendText(tail, code);
  tail += csv ? "," : ",\n";
  if (!csv) appendMember(tail, "tariffName");
  const data::TariffEntry tariff =
      found ? program_.data.tariffs[position - 1] : data::TariffEntry{};
  appendText(tail, tariff.tariffName);
  tail += csv ? "," : ",\n";
  // The lookup goes on past the state's own lines: the tariff may be another state's.
  if (!csv) appendMember(tail, "tariffState");
  appendText(tail, tariff.stateCode);
  if (csv) {
    // The leading comma ends the tariffState field, which is empty when no tariff was found,
    // giving a row that ends in ",,no".
    tail += found ? ",yes\r\n" : ",no\r\n";
  } else {
    tail += ",\n";
    appendMember(tail, "found");
    tail += found ? "true\n    }" : "false\n    }";
  }
}

void ReferenceForms::flushRows() {
  output_.write(rows_);
  rows_.clear();
}

// CSV needs no closing text, but the flush matters for both forms: records short of a full piece
// are still in the buffer.
void ReferenceForms::finish() {
  if (form_ == Form::kJson) rows_ += count_ == 0 ? "[]\n}\n" : "\n  ]\n}\n";
  flushRows();
}

}  // namespace ona::report
