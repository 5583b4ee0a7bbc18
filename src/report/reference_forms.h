// The references a report writes, as the CSV rows or the JSON document of the command
// line's `report --format csv|json` and of the web view's .csv and .json forms, written
// to an output as the pass goes, in pieces of 64 KiB, never gathered whole. One record
// per reference: state code and name, service code, generic and product name, whether
// the service was found, slot, tariff code, tariff name, the state of the tariff's
// MASTER.TR line and whether it was found; each text without its leading and trailing
// blanks, in UTF-8. CSV by RFC 4180 with CR LF line ends, as exports/table.h writes a
// table; JSON laid out as nlohmann::json's dump(2) lays out the same document.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lookup/lookup.h"
#include "platform/report_output.h"
#include "program/program.h"
#include "report/report_device.h"

namespace ona::report {

class ReferenceForms : public ReferenceListener {
 public:
  enum class Form { kCsv, kJson };

  // Writes the start of the form: the CSV header row, or the JSON document up to its
  // first reference (the company header first).
  ReferenceForms(const program::Program& program, Form form, platform::ReportOutput& output);

  void referenceWritten(const WrittenReference& reference) override;
  // Writes the end of the form once the pass is done.
  void finish();

 private:
  // A text of the data as the form holds it: trimmed, in UTF-8, quoted as the form wants.
  void appendText(std::string& out, std::string_view cp437);
  void appendEncoded(std::string& out, std::string_view utf8) const;
  void makeTail(std::string& tail, std::string_view code, std::size_t position);
  void flushRows();

  const program::Program& program_;
  Form form_;
  platform::ReportOutput& output_;
  lookup::NameResolver names_;
  std::string rows_;  // written out in large pieces
  std::size_t count_ = 0;
  std::string utf8_;  // scratch

  // The encoded texts of the last state seen, and of services and tariffs by their
  // positions: a pass writes the same ones many times over. A record is the state's
  // part, the service's, its slot, and its tail (tariff code, name, state, whether found).
  std::string stateCode_;
  std::string stateName_;
  std::string statePart_;
  // Texts by table position, direct-mapped, and the text of the last code not found.
  class PartCache {
   public:
    // The text of `position` (from 1; 0 when `code` was not found), and whether it is
    // to be made anew.
    std::pair<std::string*, bool> find(std::size_t position, std::string_view code);

   private:
    struct Cached {
      std::size_t position = 0;  // 0: none yet
      std::string text;
    };
    std::vector<Cached> entries_;
    std::string missCode_;
    std::string missText_;
    bool anyMiss_ = false;
  };
  PartCache services_;
  PartCache tariffs_;
};

}  // namespace ona::report
