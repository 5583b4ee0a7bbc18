/*
 * Turns the outcome of comparing two releases into HTML for the pages and into the bytes of the
 * downloads. Each entry point takes a View and meets the same three cases: no changes when there
 * is no earlier release, changes without a diff when the comparison failed, and changes with one.
 * Nothing is kept between calls, and the view's shared pointers keep alive the records that the
 * tables point into. Text from the data is escaped only as it goes into HTML, so the error lines
 * of changesForm() stay plain.
 */
#include "web/changes_page.h"

#include <array>
#include <optional>
#include <vector>

#include "exports/release_diff_forms.h"
#include "web/http_text.h"

namespace ona::web {
namespace {

// Shared by the page, which escapes it, and by the downloads, which send it as a line of text.
constexpr const char* kNoEarlier =
    "There is no earlier release to compare this one with: the server has read no other "
    "since it started, and was given none with --previous.";

std::string statusDateOf(const exports::Company& company) {
  return company.statusDate.empty() ? "no status date" : company.statusDate;
}

std::string count(std::size_t changes) {
  return std::to_string(changes) + (changes == 1 ? " change" : " changes");
}

// "the release of 09/30/91 it replaced" or "the release of 09/30/91 given with --previous".
std::string earlierRelease(const ReleaseChanges& changes) {
  // Reads changes.diff without checking it, so callers must have found it set; the text is not yet
  // escaped.
  return "the release of " + statusDateOf(changes.diff->from) +
         (changes.given ? " given with --previous" : " it replaced");
}

void appendCell(std::string& out, const std::optional<std::string>& text) {
  out += "<td>";
  if (text) appendEscapedHtml(out, *text);
  out += "</td>";
}

void appendTable(std::string& out, const std::vector<const exports::Change*>& rows) {
  out +=
      "<table class=\"changes\">\n<thead><tr><th scope=\"col\">Change</th>"
      "<th scope=\"col\">Service</th><th scope=\"col\">Tariff</th>"
      "<th scope=\"col\">Position</th><th scope=\"col\">Field</th>"
      "<th scope=\"col\">Before</th><th scope=\"col\">After</th></tr></thead>\n<tbody>\n";
  // Points at the service of the row before, inside the change records, and is null before the
  // first row. Null differs from a change that has no service: a table that opens with such a
  // change still starts a group there.
  const std::optional<std::string>* service = nullptr;
  for (const exports::Change* change : rows) {
    // Each service's changes together, its first one ruled off from those before.
    const bool group = service == nullptr || *service != change->service;
    service = &change->service;
    out += group ? "<tr class=\"group\">" : "<tr>";
    out += "<td>";
    appendEscapedHtml(out, exports::kindName(change->kind));
    out += "</td>";
    appendCell(out, change->service);
    appendCell(out, change->tariff);
    appendCell(out,
               change->position ? std::optional(std::to_string(*change->position)) : std::nullopt);
    appendCell(out, change->field);
    appendCell(out, change->before);
    appendCell(out, change->after);
    out += "</tr>\n";
  }
  out += "</tbody>\n</table>\n";
}

}  // namespace

std::string changesMain(const View& view) {
  std::string out = "<h1>Changes</h1>\n";
  const ReleaseChanges* changes = view.changes.get();
  if (changes == nullptr) {
    out += "<p class=\"none\">";
    appendEscapedHtml(out, kNoEarlier);
    out += "</p>\n";
    return out;
  }
  if (!changes->diff) {
    out += "<p class=\"error\">The releases cannot be compared: ";
    appendEscapedHtml(out, changes->failure);
    out += "</p>\n";
    return out;
  }
  const exports::ReleaseDiff& diff = *changes->diff;
  out += "<p>What the release of ";
  appendEscapedHtml(out, statusDateOf(diff.to));
  out += " changed from ";
  appendEscapedHtml(out, earlierRelease(*changes));
  out += ": " + count(diff.changes.size()) + ".</p>\n";
  out +=
      "<p class=\"forms\">Also as <a href=\"/changes.csv\">CSV</a>, "
      "<a href=\"/changes.json\">JSON</a> and <a href=\"/changes.xlsx\">a spreadsheet</a>, as "
      "<code>ona-tariff diff</code> writes them.</p>\n";
  if (diff.changes.empty()) {
    out += "<p class=\"none\">Nothing that the reports show has changed.</p>\n";
    return out;
  }
  // The text form's order, a table for each state (what concerns none first).
  std::vector<const exports::Change*> rows;
  const std::optional<std::string>* state = nullptr;
  const auto flush = [&] {
    // Returning first keeps *state from being read while state is still null.
    if (rows.empty()) return;
    out += "<h2>";
    if (*state) {
      out += "State ";
      appendEscapedHtml(out, **state);
    } else {
      out += "The company, the services";
    }
    out += "</h2>\n";
    appendTable(out, rows);
    rows.clear();
  };
  for (const std::size_t i : exports::textOrder(diff.changes)) {
    const exports::Change& change = diff.changes[i];
    // The rows gathered belong to the old state, so they go out before state moves on, or the
    // heading would name the new one. Changes of states none, none, NY, TX give a table of two
    // rows on reaching NY, one of one row on reaching TX, and the last from the flush after the
    // loop. A state gets a single table only while textOrder() keeps its changes adjacent.
    if (state != nullptr && *state != change.state) flush();
    state = &change.state;
    rows.push_back(&change);
  }
  flush();
  return out;
}

ChangesForm changesForm(const View& view, exports::Format format) {
  if (!view.changes) return {404, std::string(kNoEarlier) + "\n"};
  if (!view.changes->diff) {
    return {503, "The releases cannot be compared: " + view.changes->failure + "\n"};
  }
  return {200, exports::diffForm(*view.changes->diff, format)};
}

std::string releaseParagraph(const View& view) {
  const ReleaseChanges* changes = view.changes.get();
  std::string out = "<p class=\"release\">The release of ";
  appendEscapedHtml(out,
                    statusDateOf(exports::companyOf(view.snapshot->loaded->program().data.header)));
  if (changes == nullptr) {
    out += ": <a href=\"/changes\">no earlier release</a> to compare it with.</p>\n";
  } else if (!changes->diff) {
    out += ": <a href=\"/changes\">its changes</a> cannot be shown.</p>\n";
  } else {
    out += ": <a href=\"/changes\">" + count(changes->diff->changes.size()) + "</a> from ";
    appendEscapedHtml(out, earlierRelease(*changes));
    out += ".</p>\n";
  }
  return out;
}

}  // namespace ona::web
