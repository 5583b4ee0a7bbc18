// diff: two small releases, the newer in the data directory and the older beside it, each
// pair giving exactly its records in JSON and its lines in text.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <nlohmann/json.hpp>

#include "cli/cli_fixtures.h"

namespace ona::testing {
namespace {

using Json = nlohmann::ordered_json;

// A release's three files as lines.
struct Release {
  // These become MASTER.TR: a two-letter state, a colon, a three-digit code, then the tariff's
  // text. The same code can stand under several states, as 001 does under NY and PA in the base
  // release.
  std::vector<std::string> tariffs;
  // These become MASTER.SVC, each built by serviceLine from the service's code, generic name,
  // classification, scope and product name.
  std::vector<std::string> services;
  // These become DETAIL.TR. Element 0 must stay the company header, since the cases replace or
  // reuse it by index. After it each AREA line opens a state's block, and the TREF lines below it
  // belong to that state.
  std::vector<std::string> detail;
};

// Returns a fresh copy on each call, so both sides of a pair can start equal and be edited apart.
// The contents are chosen for the edits: service 1010 is referred to in both states, 2020 in NY
// alone, and NY's line for 1010 fills two slots, so a second position can change or vanish. The
// operating company has a leading blank here that the records do not show.
Release baseRelease() {
  return {{
              "NY:001 NY Tariff One Sec. 1",
              "NY:002 NY Tariff Two Sec. 2",
              "PA:001 PA Tariff One Sec. 1",
          },
          {
              serviceLine("1010", "Circuit Sw Line BSA", "BSA", "N", "ShoreLine Basic"),
              serviceLine("2020", "Call Forwarding BSE", "BSE", "R", "ShoreForward"),
          },
          {
              headerLine("Meridian Holdings", " Lakeshore Bell", "09/30/91"),
              "AREA NY New York",
              "TREF 1010 001 002",
              "TREF 2020 001",
              "AREA PA Pennsylvania",
              "TREF 1010 001",
          }};
}

// Writes all three files, replacing what a test put there before under the same names; any damage
// to a file therefore has to come after this call.
void writeRelease(const DataDir& dir, const Release& release) {
  dir.writeLines("MASTER.TR", release.tariffs);
  dir.writeLines("MASTER.SVC", release.services);
  dir.writeLines("DETAIL.TR", release.detail);
}

// The line of `lines` that begins with `start`, which the test must find.
std::string& lineOf(std::vector<std::string>& lines, const std::string& start) {
  // The first match in file order wins. "TREF 2020" finds the line in NY's block, and "TREF 1010
  // 001 002" is spelled out in full where a shorter start would leave the reader guessing which
  // line is meant.
  const auto at = std::find_if(lines.begin(), lines.end(),
                               [&](const std::string& line) { return line.starts_with(start); });
  // An edit that finds no target stops the test here, rather than leaving the release unedited and
  // the failure looking like one of diff itself.
  if (at == lines.end()) throw std::logic_error("no line begins with " + start);
  // A reference to the element itself, so callers can assign or append to the line in place. It
  // must be used at once: inserting into or erasing from the vector may invalidate it.
  return *at;
}
void insertAfter(std::vector<std::string>& lines, const std::string& start, std::string line) {
  // lineOf yields the text, and the second search turns it into an iterator. Both land on the same
  // element, because an equal line standing earlier would also begin with `start` and would have
  // been found first. The result is never end(), as lineOf throws when nothing matches, so `at +
  // 1` is valid even for the last line.
  const auto at = std::find(lines.begin(), lines.end(), lineOf(lines, start));
  lines.insert(at + 1, std::move(line));
}
void eraseLine(std::vector<std::string>& lines, const std::string& start) {
  // Removes one line, the first match; later lines with the same start stay. Erasing an AREA line
  // alone would leave its TREF lines to the block above.
  lines.erase(std::find(lines.begin(), lines.end(), lineOf(lines, start)));
}

// A record: the kind, then those of its parts that apply; the others null.
Json record(const std::string& kind, const std::vector<std::pair<std::string, Json>>& parts) {
  // All eight keys are set up front, in the order the output must have. The ordered JSON type
  // keeps insertion order and the documents are compared as text, so moving a key here breaks the
  // comparison.
  Json r = {{"kind", kind},        {"state", nullptr}, {"service", nullptr}, {"tariff", nullptr},
            {"position", nullptr}, {"field", nullptr}, {"before", nullptr},  {"after", nullptr}};
  // Assigning to a key that exists keeps its place, so `parts` may come in any order. A misspelt
  // name would be appended as a ninth key and fail the comparison.
  for (const auto& [name, value] : parts) r[name] = value;
  return r;
}

// The defaults are the base release's header as diff should report it, the operating company
// without its leading blank. They must follow any change to the header line in baseRelease.
Json company(const std::string& holding = "Meridian Holdings",
             const std::string& operating = "Lakeshore Bell",
             const std::string& date = "09/30/91") {
  return {{"holding", holding}, {"operating", operating}, {"statusDate", date}};
}

// One in-memory file system holding both releases. `memory` must be declared first: members are
// initialized in declaration order, and both directories are built on it.
struct Pair {
  platform::MemoryFiles memory;
  MemoryDir older{memory, "/old"};
  MemoryDir newer{memory, "/new"};

  // diff run in the newer release's directory, the older named from there.
  CommandRun diff(const std::vector<std::string>& options = {}) {
    // The options follow the older directory on the command line. With none, diff writes its text
    // form.
    return runCommandLine(memory,
                          std::vector<std::string>{"-C", "/new", "diff", "../old"} + options);
  }
};

// One row of the table. The two edits apply to separate copies of the base release, so a row
// states just what differs, and the row gives the same difference twice: as records and as text
// lines.
struct Case {
  std::string name;
  std::function<void(Release&)> toOlder;
  std::function<void(Release&)> toNewer;
  // In the order the JSON must list them: company, states, services, tariffs, then references.
  std::vector<Json> changes;
  // Without line ends, which the loop adds. The order can differ from `changes`, because the text
  // gathers the lines of one state together.
  std::vector<std::string> text;
  // Last, and with a default, so that rows which leave the header alone can omit it.
  Json to = company();  // the newer release's header
};

// Leaves its side as the base release.
const auto kSame = [](Release&) {};

TEST(Diff, EachPairGivesItsRecordsAndItsLines) {
  const std::vector<Case> cases = {
      {"the holding company",
       kSame,
       [](Release& r) {
         // The operating company keeps its leading blank, so the holding company is the sole
         // difference.
         r.detail[0] = headerLine("Meridian Group", " Lakeshore Bell", "09/30/91");
       },
       {record(
           "company",
           {{"field", "holding"}, {"before", "Meridian Holdings"}, {"after", "Meridian Group"}})},
       {"company holding changed: \"Meridian Holdings\" -> \"Meridian Group\""},
       company("Meridian Group")},
      {"the operating company and the date, in the header's order",
       kSame,
       [](Release& r) {
         // Here the operating company has no leading blank, unlike the base header, and the record
         // shows both names without one.
         r.detail[0] = headerLine("Meridian Holdings", "Lakeside Bell", "12/31/91");
       },
       {record("company",
               {{"field", "operating"}, {"before", "Lakeshore Bell"}, {"after", "Lakeside Bell"}}),
        record("company",
               {{"field", "statusDate"}, {"before", "09/30/91"}, {"after", "12/31/91"}})},
       {"company operating changed: \"Lakeshore Bell\" -> \"Lakeside Bell\"",
        "company statusDate changed: \"09/30/91\" -> \"12/31/91\""},
       company("Meridian Holdings", "Lakeside Bell", "12/31/91")},
      {"a state added, with no reference",
       kSame,
       [](Release& r) { r.detail.push_back("AREA CT Connecticut"); },
       {record("state-added", {{"state", "CT"}, {"after", "Connecticut"}})},
       {"state CT added: \"Connecticut\""}},
      {"a state removed",
       [](Release& r) { r.detail.push_back("AREA CT Connecticut"); },
       kSame,
       {record("state-removed", {{"state", "CT"}, {"before", "Connecticut"}})},
       {"state CT removed: \"Connecticut\""}},
      {"a state renamed",
       kSame,
       [](Release& r) { lineOf(r.detail, "AREA PA") = "AREA PA Penna."; },
       {record("state-renamed",
               {{"state", "PA"}, {"before", "Pennsylvania"}, {"after", "Penna."}})},
       {"state PA renamed: \"Pennsylvania\" -> \"Penna.\""}},
      {"a service added",
       kSame,
       [](Release& r) {
         r.services.push_back(serviceLine("3030", "Three-Way Calling", "BSE", "R", "ShoreThree"));
       },
       {record("service-added", {{"service", "3030"}, {"after", "Three-Way Calling"}})},
       {"service 3030 added: \"Three-Way Calling\""}},
      {"a service removed, its references left as they were",
       kSame,
       [](Release& r) { eraseLine(r.services, "2020"); },
       {record("service-removed", {{"service", "2020"}, {"before", "Call Forwarding BSE"}})},
       {"service 2020 removed: \"Call Forwarding BSE\""}},
      {"a service's four fields, a record each in the line's order",
       kSame,
       [](Release& r) {
         // Changes each field but the code, which identifies the service; a changed code would
         // read as one service removed and another added.
         lineOf(r.services, "1010") =
             serviceLine("1010", "Circuit Sw Line", "BSX", "R", "ShoreLine Plus");
       },
       {record("service-changed", {{"service", "1010"},
                                   {"field", "genericName"},
                                   {"before", "Circuit Sw Line BSA"},
                                   {"after", "Circuit Sw Line"}}),
        record("service-changed", {{"service", "1010"},
                                   {"field", "classification"},
                                   {"before", "BSA"},
                                   {"after", "BSX"}}),
        record("service-changed",
               {{"service", "1010"}, {"field", "scope"}, {"before", "N"}, {"after", "R"}}),
        record("service-changed", {{"service", "1010"},
                                   {"field", "productName"},
                                   {"before", "ShoreLine Basic"},
                                   {"after", "ShoreLine Plus"}})},
       {"service 1010 genericName changed: \"Circuit Sw Line BSA\" -> \"Circuit Sw Line\"",
        "service 1010 classification changed: \"BSA\" -> \"BSX\"",
        "service 1010 scope changed: \"N\" -> \"R\"",
        "service 1010 productName changed: \"ShoreLine Basic\" -> \"ShoreLine Plus\""}},
      {"the last line of each master lengthened",
       kSame,
       [](Release& r) {
         // PA:001 and 2020 end their files, and each new text merely extends the old one, so a
         // comparison that stopped at the older text's length would see no change. The service's
         // record precedes the tariff's although the edits are made the other way round.
         lineOf(r.tariffs, "PA:001") = "PA:001 PA Tariff One Sec. 1a";
         lineOf(r.services, "2020") =
             serviceLine("2020", "Call Forwarding BSE", "BSE", "R", "ShoreForward Plus");
       },
       {record("service-changed", {{"service", "2020"},
                                   {"field", "productName"},
                                   {"before", "ShoreForward"},
                                   {"after", "ShoreForward Plus"}}),
        record("tariff-changed", {{"state", "PA"},
                                  {"tariff", "001"},
                                  {"before", "PA Tariff One Sec. 1"},
                                  {"after", "PA Tariff One Sec. 1a"}})},
       {"service 2020 productName changed: \"ShoreForward\" -> \"ShoreForward Plus\"",
        "tariff PA 001 changed: \"PA Tariff One Sec. 1\" -> \"PA Tariff One Sec. 1a\""}},
      {"a tariff added",
       kSame,
       [](Release& r) { insertAfter(r.tariffs, "NY:002", "NY:003 NY Tariff Three Sec. 3"); },
       {record("tariff-added",
               {{"state", "NY"}, {"tariff", "003"}, {"after", "NY Tariff Three Sec. 3"}})},
       {"tariff NY 003 added: \"NY Tariff Three Sec. 3\""}},
      {"a tariff removed",
       kSame,
       [](Release& r) { eraseLine(r.tariffs, "NY:002"); },
       {record("tariff-removed",
               {{"state", "NY"}, {"tariff", "002"}, {"before", "NY Tariff Two Sec. 2"}})},
       {"tariff NY 002 removed: \"NY Tariff Two Sec. 2\""}},
      {"a tariff's name and section",
       kSame,
       [](Release& r) { lineOf(r.tariffs, "PA:001") = "PA:001 PA Tariff One Sec. 4"; },
       {record("tariff-changed", {{"state", "PA"},
                                  {"tariff", "001"},
                                  {"before", "PA Tariff One Sec. 1"},
                                  {"after", "PA Tariff One Sec. 4"}})},
       {"tariff PA 001 changed: \"PA Tariff One Sec. 1\" -> \"PA Tariff One Sec. 4\""}},
      {"a tariff whose state's lines are mixed with many others' of the same code",
       [](Release& r) {
         // Each insertion goes directly after NY:001, so the nine lines end up in reverse, FL
         // first and AK last, all ahead of NY:002. A search for code 002 that ignored the state
         // would stop at FL's line.
         for (const char* state : {"AK", "AL", "AR", "AZ", "CA", "CO", "CT", "DE", "FL"}) {
           insertAfter(r.tariffs, "NY:001", std::string(state) + ":002 Elsewhere");
         }
       },
       [](Release& r) {
         // The same nine lines on this side, so they give no record of their own.
         for (const char* state : {"AK", "AL", "AR", "AZ", "CA", "CO", "CT", "DE", "FL"}) {
           insertAfter(r.tariffs, "NY:001", std::string(state) + ":002 Elsewhere");
         }
         // The prefix includes the state, so this edits New York's line and none of the nine
         // others with code 002.
         lineOf(r.tariffs, "NY:002") = "NY:002 NY Tariff Two Sec. 9";
       },
       {record("tariff-changed", {{"state", "NY"},
                                  {"tariff", "002"},
                                  {"before", "NY Tariff Two Sec. 2"},
                                  {"after", "NY Tariff Two Sec. 9"}})},
       {"tariff NY 002 changed: \"NY Tariff Two Sec. 2\" -> \"NY Tariff Two Sec. 9\""}},
      {"a reference added in a slot",
       kSame,
       [](Release& r) { lineOf(r.detail, "TREF 2020") = "TREF 2020 001 002"; },
       {record("reference-added",
               {{"state", "NY"}, {"service", "2020"}, {"position", 2}, {"after", "002"}})},
       {"reference NY 2020 #2 added: 002"}},
      {"a reference removed",
       kSame,
       [](Release& r) { lineOf(r.detail, "TREF 1010 001 002") = "TREF 1010 001"; },
       {record("reference-removed",
               {{"state", "NY"}, {"service", "1010"}, {"position", 2}, {"before", "002"}})},
       {"reference NY 1010 #2 removed: 002"}},
      {"a reference that names another tariff",
       kSame,
       [](Release& r) { lineOf(r.detail, "TREF 1010 001 002") = "TREF 1010 002 002"; },
       {record("reference-changed", {{"state", "NY"},
                                     {"service", "1010"},
                                     {"position", 1},
                                     {"before", "001"},
                                     {"after", "002"}})},
       {"reference NY 1010 #1 changed: 001 -> 002"}},
      {"positions counted across a service's lines; a slot after an empty one is none",
       kSame,
       [](Release& r) {
         // Adds a second line for 1010 in NY. Its first line holds 001 and 002, positions 1 and 2,
         // so 002 here is position 3. The next slot is blank, which ends the line's references,
         // and the 001 beyond it must give no record.
         insertAfter(r.detail, "TREF 2020", "TREF 1010 002     001");
         // The start matches the line just inserted, not the base line, which begins "TREF 1010
         // 001"; the two insertions must keep this order. For 2020 the slot 000 counts as empty,
         // so the 002 after it gives no record either.
         insertAfter(r.detail, "TREF 1010 002", "TREF 2020 000 002");
       },
       {record("reference-added",
               {{"state", "NY"}, {"service", "1010"}, {"position", 3}, {"after", "002"}})},
       {"reference NY 1010 #3 added: 002"}},
      {"what no report reads: a service's and a state's second lines, a block's line after "
       "another tag, trailing blanks of a name",
       [](Release& r) {
         // The twin's name differs between the two sides, yet no record is expected: the first
         // line with a code is the one that counts.
         r.services.push_back(serviceLine("1010", "Old twin", "BSA", "N", "Twin"));
         // A second AREA NY at the end, with another name and reference on each side. Neither the
         // name nor the lines below it may show up as a change.
         r.detail.push_back("AREA NY New York Again");
         r.detail.push_back("TREF 1010 001");
       },
       [](Release& r) {
         r.services.push_back(serviceLine("1010", "New twin", "BSA", "N", "Twin"));
         r.detail.push_back("AREA NY New York Once More");
         r.detail.push_back("TREF 1010 002");
         lineOf(r.tariffs, "NY:001") += "      ";
         // Replaces NY's line for 2020 inside its first block, which accounts for the one record
         // of this case.
         lineOf(r.detail, "TREF 2020") = "junk line";
         // Lands in the second AREA NY block, so it does not make up for the line lost above, and
         // the reference still counts as removed.
         r.detail.push_back("TREF 2020 001");
       },
       {record("reference-removed",
               {{"state", "NY"}, {"service", "2020"}, {"position", 1}, {"before", "001"}})},
       {"reference NY 2020 #1 removed: 001"}},
      {"a service first met in one state's block, changed in the next one's too",
       [](Release& r) {
         // The header is copied into the new list before the assignment replaces the old lines.
         // Service 2020 comes first in both blocks, and has two lines in PA, so 1010 must be
         // matched by its code and not by its place.
         r.detail = {r.detail[0],         "AREA NY New York",     "TREF 2020 001",
                     "TREF 1010 001 002", "AREA PA Pennsylvania", "TREF 2020 001",
                     "TREF 2020 002",     "TREF 1010 001"};
       },
       [](Release& r) {
         // Differs from the older side in two slots: 1010's second in NY, 002 to 003, and its
         // first in PA, 001 to 002. No tariff line for NY:003 exists, and the change is reported
         // all the same.
         r.detail = {r.detail[0],         "AREA NY New York",     "TREF 2020 001",
                     "TREF 1010 001 003", "AREA PA Pennsylvania", "TREF 2020 001",
                     "TREF 2020 002",     "TREF 1010 002"};
       },
       {record("reference-changed", {{"state", "NY"},
                                     {"service", "1010"},
                                     {"position", 2},
                                     {"before", "002"},
                                     {"after", "003"}}),
        record("reference-changed", {{"state", "PA"},
                                     {"service", "1010"},
                                     {"position", 1},
                                     {"before", "001"},
                                     {"after", "002"}})},
       {"reference NY 1010 #2 changed: 002 -> 003", "reference PA 1010 #1 changed: 001 -> 002"}},
      {"the states in another order: only what changed in a block",
       kSame,
       [](Release& r) {
         // Swaps the two blocks and drops NY's line for 2020. The swap must give no record, so the
         // missing reference is the sole change.
         r.detail = {r.detail[0], "AREA PA Pennsylvania", "TREF 1010 001", "AREA NY New York",
                     "TREF 1010 001 002"};
       },
       {record("reference-removed",
               {{"state", "NY"}, {"service", "2020"}, {"position", 1}, {"before", "001"}})},
       {"reference NY 2020 #1 removed: 001"}},
      {"removed ones after the rest, in the older file's order",
       kSame,
       [](Release& r) {
         // Takes NY's line, leaving five: the header, AREA NY with one line, AREA PA with one
         // line.
         eraseLine(r.detail, "TREF 2020");
         // Cuts those five lines to three. It has to come before the lines for CT are appended, or
         // it would cut them instead. In the text the states then follow the order in which the
         // records first name them: CT, PA, NY.
         r.detail.resize(r.detail.size() - 2);  // AREA PA and its line
         r.detail.push_back("AREA CT Connecticut");
         r.detail.push_back("TREF 2020 001");
       },
       {record("state-added", {{"state", "CT"}, {"after", "Connecticut"}}),
        record("state-removed", {{"state", "PA"}, {"before", "Pennsylvania"}}),
        record("reference-added",
               {{"state", "CT"}, {"service", "2020"}, {"position", 1}, {"after", "001"}}),
        record("reference-removed",
               {{"state", "NY"}, {"service", "2020"}, {"position", 1}, {"before", "001"}}),
        record("reference-removed",
               {{"state", "PA"}, {"service", "1010"}, {"position", 1}, {"before", "001"}})},
       {"state CT added: \"Connecticut\"", "reference CT 2020 #1 added: 001",
        "state PA removed: \"Pennsylvania\"", "reference PA 1010 #1 removed: 001",
        "reference NY 2020 #1 removed: 001"}},
      {"every part at once: the records in their order, the lines by state and service",
       kSame,
       [](Release& r) {
         r.detail[0] = headerLine("Meridian Holdings", " Lakeshore Bell", "12/31/91");
         lineOf(r.detail, "AREA PA") = "AREA PA Penna.";
         // The three bytes fill one slot, and each 0x82 must come out as é in UTF-8, giving 9éé.
         // The code names no tariff in the master file, but is still reported as it stands.
         lineOf(r.detail, "TREF 1010 001 002") = "TREF 1010 001 9\x82\x82";
         r.detail.push_back("AREA CT Connecticut");
         r.detail.push_back("TREF 1010 001");
         // Put first in the file, while the removed service was last in the older one. The name
         // holds a comma and quotes: the text form prints the quotes as they are, while JSON
         // escapes them.
         r.services.insert(r.services.begin(),
                           serviceLine("3030", "Three-Way, \"3WC\"", "BSE", "R", "ShoreThree"));
         eraseLine(r.services, "2020");
         // The blank after \x82 ends the hex escape; a following hex digit would be read as part
         // of it.
         r.tariffs.push_back("PA:002 PA Tariff, \"Two\" Caf\x82 Sec. 2");
         eraseLine(r.tariffs, "NY:002");
       },
       {record("company", {{"field", "statusDate"}, {"before", "09/30/91"}, {"after", "12/31/91"}}),
        record("state-renamed", {{"state", "PA"}, {"before", "Pennsylvania"}, {"after", "Penna."}}),
        record("state-added", {{"state", "CT"}, {"after", "Connecticut"}}),
        record("service-added", {{"service", "3030"}, {"after", "Three-Way, \"3WC\""}}),
        record("service-removed", {{"service", "2020"}, {"before", "Call Forwarding BSE"}}),
        record("tariff-added",
               {{"state", "PA"}, {"tariff", "002"}, {"after", "PA Tariff, \"Two\" Café Sec. 2"}}),
        record("tariff-removed",
               {{"state", "NY"}, {"tariff", "002"}, {"before", "NY Tariff Two Sec. 2"}}),
        record("reference-changed", {{"state", "NY"},
                                     {"service", "1010"},
                                     {"position", 2},
                                     {"before", "002"},
                                     {"after", "9éé"}}),
        record("reference-added",
               {{"state", "CT"}, {"service", "1010"}, {"position", 1}, {"after", "001"}})},
       {"company statusDate changed: \"09/30/91\" -> \"12/31/91\"",
        "service 3030 added: \"Three-Way, \"3WC\"\"",
        "service 2020 removed: \"Call Forwarding BSE\"",
        "state PA renamed: \"Pennsylvania\" -> \"Penna.\"",
        "tariff PA 002 added: \"PA Tariff, \"Two\" Café Sec. 2\"",
        "state CT added: \"Connecticut\"", "reference CT 1010 #1 added: 001",
        "tariff NY 002 removed: \"NY Tariff Two Sec. 2\"",
        "reference NY 1010 #2 changed: 002 -> 9éé"},
       company("Meridian Holdings", "Lakeshore Bell", "12/31/91")},
  };
  // Both forms are run on the same files, so a row passes only if records and lines agree with the
  // table.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new file system for each row, so no row sees another's files.
    Pair pair;
    Release older = baseRelease();
    c.toOlder(older);
    Release newer = baseRelease();
    c.toNewer(newer);
    writeRelease(pair.older, older);
    writeRelease(pair.newer, newer);

    const CommandRun json = pair.diff({"--format", "json"});
    // "from" is constant because no row edits the older release's header.
    const Json document = {{"from", company()}, {"to", c.to}, {"changes", Json(c.changes)}};
    // Compared as text, which also checks key order, the two-space indent and the final line end.
    // On equal JSON values those would go partly unseen.
    EXPECT_EQ(json.out, document.dump(2) + "\n");
    EXPECT_EQ(json.err, "");
    // Status 1 means that differences were found; 0 stands for none and 2 for trouble, as the
    // tests below check.
    EXPECT_EQ(json.status, 1);

    const CommandRun text = pair.diff();
    std::string lines;
    for (const std::string& line : c.text) lines += line + "\n";
    EXPECT_EQ(text.out, lines);
    EXPECT_EQ(text.status, 1);
  }
}

// The CSV of the pair of every part: RFC 4180 with CR LF, an empty field for null.
TEST(Diff, CsvHoldsTheSameRecords) {
  Pair pair;
  Release older = baseRelease();
  Release newer = older;
  lineOf(newer.detail, "AREA PA") = "AREA PA Penna.";
  // Turns NY 2020's one slot from 001 to 003, a changed reference and not a removal with an
  // addition.
  lineOf(newer.detail, "TREF 2020") = "TREF 2020 003";
  // The comma and the quotes force the CSV field into quotes, with each inner quote doubled.
  newer.tariffs.push_back("PA:002 PA Tariff, \"Two\" Caf\x82 Sec. 2");
  writeRelease(pair.older, older);
  writeRelease(pair.newer, newer);
  const CommandRun run = pair.diff({"--format", "csv"});
  // Eight fields a row, in the order of a record's keys. In the last row the service is 2020, the
  // tariff is empty, the position is 1 and the field is empty, hence "2020,,1,,001,003".
  EXPECT_EQ(run.out,
            "kind,state,service,tariff,position,field,before,after\r\n"
            "state-renamed,PA,,,,,Pennsylvania,Penna.\r\n"
            "tariff-added,PA,,002,,,,\"PA Tariff, \"\"Two\"\" Café Sec. 2\"\r\n"
            "reference-changed,NY,2020,,1,,001,003\r\n");
  EXPECT_EQ(run.status, 1);
}

// A release compared with itself, in each form: status 0, no record.
TEST(Diff, AReleaseComparedWithItselfHasNoChange) {
  Pair pair;
  writeRelease(pair.older, baseRelease());
  writeRelease(pair.newer, baseRelease());
  // With no change the text is empty, but CSV keeps its heading row and JSON both headers with an
  // empty list. The JSON is written out by hand, so this layout is checked without the library's
  // own dump.
  const std::vector<std::pair<std::vector<std::string>, std::string>> forms = {
      {{}, ""},
      {{"--format", "csv"}, "kind,state,service,tariff,position,field,before,after\r\n"},
      {{"--format", "json"},
       "{\n"
       "  \"from\": {\n"
       "    \"holding\": \"Meridian Holdings\",\n"
       "    \"operating\": \"Lakeshore Bell\",\n"
       "    \"statusDate\": \"09/30/91\"\n"
       "  },\n"
       "  \"to\": {\n"
       "    \"holding\": \"Meridian Holdings\",\n"
       "    \"operating\": \"Lakeshore Bell\",\n"
       "    \"statusDate\": \"09/30/91\"\n"
       "  },\n"
       "  \"changes\": []\n"
       "}\n"},
  };
  for (const auto& [options, out] : forms) {
    const CommandRun run = pair.diff(options);
    EXPECT_EQ(run.out, out);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
  }
}

// A release that start-up would not take, on either side, or both: the message the other
// commands give, then which release it is; status 2 and nothing on standard output.
TEST(Diff, AReleaseThatCannotBeLoadedIsTrouble) {
  struct Damage {
    std::string name;
    std::function<void(Pair&)> damage;
    std::string err;
  };
  // The closing message tells two kinds of failure apart. Content that breaks a check "fails the
  // start-up checks", while a file that is absent or empty means the release "cannot be loaded". A
  // missing directory gives a single message of its own.
  const std::vector<Damage> damages = {
      {"the older release fails a start-up check",
       [](Pair& p) { p.older.writeLines("MASTER.TR", {"NY 001 NY Tariff One Sec. 1"}); },
       "ona-tariff: MASTER.TR:1: no ':' in column 3: lines 1 to 9 must have one there\n"
       "ona-tariff: diff: the release in ../old fails the start-up checks\n"},
      {"the older release lacks a file", [](Pair& p) { p.older.remove("DETAIL.TR"); },
       "ona-tariff: cannot open DETAIL.TR: No such file or directory\n"
       "ona-tariff: diff: the release in ../old cannot be loaded\n"},
      {"both",
       [](Pair& p) {
         // Each side is damaged differently, so the messages show that the newer release is still
         // examined after the older one fails, and that the older is reported first. Each
         // directory is named as it was given on the command line.
         p.older.write("MASTER.SVC", "");
         p.newer.writeLines("DETAIL.TR", {"AREA NY New York"});
       },
       "ona-tariff: MASTER.SVC holds no lines\n"
       "ona-tariff: diff: the release in ../old cannot be loaded\n"
       "ona-tariff: DETAIL.TR:1: not the company header: the first line must begin with COMP\n"
       "ona-tariff: diff: the release in /new fails the start-up checks\n"},
      {"no older release there", [](Pair& p) { p.older.remove("."); },
       "ona-tariff: cannot use the data directory ../old: No such file or directory\n"},
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.name);
    Pair pair;
    // Both releases are written whole before the damage is done; the other way round, these calls
    // would put back what the damage removed.
    writeRelease(pair.older, baseRelease());
    writeRelease(pair.newer, baseRelease());
    d.damage(pair);
    const CommandRun run = pair.diff();
    // The whole of standard error is compared, so an extra message, or the same ones in another
    // order, fails the test.
    EXPECT_EQ(run.err, d.err);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.status, 2);
  }
}

}  // namespace
}  // namespace ona::testing
