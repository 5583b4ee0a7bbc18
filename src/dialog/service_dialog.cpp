/*
 * Asks for a service code, shows the paged code list on request and turns an entered code into a
 * position in the service table. The entry is kept in program.report, where selectServiceCode
 * writes the code and findSelectedService later the position. Selection only checks the length of
 * an entry; whether a service has the code is settled afterwards by acceptedService. Ways out of
 * the dialog other than a code are exceptions: ReturnToMainMenu and QuitRequested.
 */
#include "dialog/service_dialog.h"

#include <cstdlib>

#include "dialog/open_detail.h"
#include "format/format_using.h"
#include "lookup/lookup.h"
#include "program/transfers.h"
#include "text/cp437.h"

namespace ona::dialog {
namespace {

void drawServiceDialog(platform::Console& console) {
  console.clearScreen();
  console.moveCursor(6, 1);
  for (const char* line : {
           "                     SELECT 4-DIGIT ONA SERVICE CODE:",
           "                     --------------------------------",
           "",
           "       OTHER OPTIONS:",
           "        IF YOU WISH TO SEE A PAGED DISPLAY OF THE",
           "             ONA SERVICES AND ASSOCIATED CODES, ENTER      CODE",
           "",
           "        IF YOU WISH TO RETURN TO THE MAIN MENU, ENTER      MENU",
       }) {
    console.writeLine(line);
  }
}

// The first page is shorter because an empty line and three heading lines stand above it: 4 + 17
// rows leave row 23 for the prompt. Entry 19 is a multiple of 19 but not above 20, so the next
// pauses come after 38, 57, 76 and so on.
bool pausesAfter(std::size_t entry) { return entry == 17 || (entry > 20 && entry % 19 == 0); }

}  // namespace

std::string selectServiceCode(program::Program& program) {
  auto& console = program.console();
  auto& selected = program.report.selectedServiceCode;
  for (;;) {
    // This is a reference into the report, so each attempt overwrites the stored selection, and
    // "CODE" or "MENU" stands there until the next one clears it.
    selected.clear();
    drawServiceDialog(console);
    console.moveCursor(6, 59);
    const std::string entry = console.readLine(" ", false);
    console.clearScreen();
    selected = text::upperCase(entry);
    if (selected == "CODE") {
      showServiceCodeList(program);
      continue;
    }
    if (selected == "MENU") throw program::ReturnToMainMenu{};
    // Longer entries pass as they are: "CODES" is returned as a code, while "ABC" draws the dialog
    // again.
    if (selected.size() >= 4) return selected;
  }
}

const std::vector<std::string>& serviceCodeListHeading() {
  static const std::vector<std::string> heading = {
      "  ONA Svc.     Generic              Classi-    Nat.         Regional",
      "   Code       Service Name          fication  or Reg.     Product Name",
      "  -------------------------------------------------------------------------",
  };
  return heading;
}

std::string serviceCodeListLine(const data::ServiceEntry& s) {
  std::string line;
  appendServiceCodeListLine(line, s);
  return line;
}

namespace {
// Taken apart once: the command line gives a line for every service. Its length is
// kServiceCodeListLineSize, which callers make room for: a template of another length
// stops the program at its first use, before anything is written past that room.
const format::Template& serviceCodeListLineTemplate() {
  static const format::Template kLine = [] {
    format::Template line(
        R"( \  \     \                      \   \ \       \\      \                      \)");
    if (line.renderedSize({{}, {}, {}, {}, {}}) != kServiceCodeListLineSize) std::abort();
    return line;
  }();
  return kLine;
}
}  // namespace

void appendServiceCodeListLine(std::string& out, const data::ServiceEntry& s) {
  serviceCodeListLineTemplate().renderInto(
      out, {s.serviceCode, s.genericName, s.classification, s.scope, s.productName});
}

char* putServiceCodeListLine(char* out, const data::ServiceEntry& s) {
  return serviceCodeListLineTemplate().renderTo(
      out, {s.serviceCode, s.genericName, s.classification, s.scope, s.productName});
}

void showServiceCodeList(program::Program& program) {
  auto& console = program.console();
  console.clearScreen();
  console.endLine();
  for (const std::string& line : serviceCodeListHeading()) console.writeLine(line);
  const auto& services = program.data.services;
  for (std::size_t i = 0; i < services.size(); ++i) {
    console.writeLine(serviceCodeListLine(services[i]));
    // Entries count from 1 here. When the last service falls on a pause, as with 38 services, this
    // prompt is followed at once by the closing one.
    if (pausesAfter(i + 1)) {
      console.moveCursor(23);
      console.writeLine(
          "  ----press C to cease listing codes, any other key to continue listing----");
      if (platform::answerKey(console) == "C") return;
      console.endLine();
    }
  }
  console.moveCursor(23);
  console.writeLine("      ----press `Q' to quit program, any other key to continue----");
  if (platform::answerKey(console) == "Q") throw program::QuitRequested{};
}

std::size_t acceptedService(const program::Program& program, std::string_view code) {
  if (code.size() < data::service_columns::kServiceCode.width) return 0;
  const std::size_t position = lookup::findReferencedService(program.lookups, code);
  // A lookup result past the end of the table means that no service has the code. It becomes 0,
  // which is free for this because positions start at 1.
  return position <= program.data.services.size() ? position : 0;
}

std::size_t findSelectedService(program::Program& program, const std::string& code) {
  const std::size_t position = acceptedService(program, code);
  // The notice call does not return, so selectedServiceIndex changes only when a service was
  // found.
  if (position == 0) returnToMenuWithNotice(program, "       " + noMatchNotice(code));
  program.report.selectedServiceIndex = position;
  return position;
}

std::string noMatchNotice(std::string_view code) {
  return "NO MATCH IN SERVICE MASTER FILE FOR ONA SERVICE CODE " + std::string(code);
}

}  // namespace ona::dialog
