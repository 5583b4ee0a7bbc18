// Every report, on every destination that needs no user, over an arbitrary DETAIL.TR
// with valid master files: no crash, no hang, and the program still reaches its end.
// Each input runs one of the reports, picked by a hash of its bytes, so that a session
// costs one program run (the files are in memory, and the screens are not kept). Before
// it, the lines the reports' passes want ("AREA" lines, and "TREF" lines of a service)
// must be the same read with the hint that passes over the others a block at a time as
// read line by line, with the line kernel in use.
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "data/detail_file.h"
#include "fuzz_support.h"
#include "menu/run_program.h"
#include "support/recording_printer.h"
#include "support/recording_shell.h"
#include "support/scripted_face.h"

namespace {

// FNV-1a: the same input always picks the same report, and the seeds spread over them.
std::uint32_t inputHash(const std::uint8_t* data, std::size_t size) {
  std::uint32_t hash = 2166136261u;
  for (std::size_t i = 0; i < size; ++i) hash = (hash ^ data[i]) * 16777619u;
  return hash;
}

constexpr std::string_view kTariffs =
    "NY:001 General Exchange Sec. 1\r\nNY:002 Access Sec. 2\r\nPA:001 Exchange Sec. 4\r\nny:003 "
    "Lower\r\n";
constexpr std::string_view kServices =
    "1010:Generic one              BSA N Product one\r\n2020:Generic two             BSE R "
    "Product two\r\n";

// The wanted lines of `detail` read both ways, in small pieces and whole.
void compareHintedReads(std::string_view detail) {
  using namespace ona;
  fuzz::DataFiles files;
  files.write(data::kDetailFileName, detail);
  for (const std::string_view service : {std::string_view{}, std::string_view{"1010"}}) {
    const auto wanted = [service](const data::DetailLine& line) {
      return line.kind == data::DetailLineKind::kArea ||
             (!service.empty() && line.kind == data::DetailLineKind::kTariffRef &&
              data::sameText(line.serviceCode(), service));
    };
    std::vector<std::string> oneByOne;
    data::DetailFile lines(files.files, files.directory);
    while (!lines.atEnd()) {
      const data::DetailLine line = lines.readDetailLine();
      if (wanted(line)) oneByOne.emplace_back(line.text);
    }
    for (const std::size_t piece : {std::size_t{300}, platform::TextFileReader::kDefaultPiece}) {
      std::vector<std::string> hinted;
      data::DetailFile blocks(files.files, files.directory, piece);
      while (const auto line = blocks.readUntil(wanted, data::DetailFile::areaHint(service))) {
        hinted.emplace_back(line->text);
      }
      if (hinted != oneByOne) __builtin_trap();
    }
  }
}

void runScript(std::string_view detail, void (*script)(ona::platform::ScriptedFace&)) {
  using namespace ona;
  fuzz::DataFiles files;
  files.write("MASTER.TR", kTariffs);
  files.write("MASTER.SVC", kServices);
  files.write("DETAIL.TR", detail);
  platform::ScriptedFace face;
  face.keepScreens(false);
  platform::Console console(face);
  platform::RecordingPrinter printer;
  platform::RecordingShell shell;
  platform::Platform platform{console, printer, shell, files.files, files.directory};
  script(face);
  try {
    menu::runProgram(platform);
  } catch (const platform::ScriptExhausted&) {
    // A dialog asked again (an improper state, say): the script simply ran out.
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace ona;
  const std::string detail = "COMP Holding             Company\r\n" +
                             std::string(reinterpret_cast<const char*>(data), size);
  using Face = platform::ScriptedFace;
  static void (*const scripts[])(Face&) = {
      [](Face& f) {
        f.keys("2");
        f.line("1010");
        f.keys("3 6");
      },
      [](Face& f) {
        f.keys("2");
        f.line("1010");
        f.keys("2 6");
      },
      [](Face& f) {
        f.keys("2");
        f.line("1010");
        f.keys("1");
        for (int i = 0; i < 50; ++i) f.keys(" ");
      },
      [](Face& f) {
        f.keys("3");
        f.line("NY");
        f.keys("3 6");
      },
      [](Face& f) {
        f.keys("3");
        f.line("NY");
        f.keys("2 6");
      },
      [](Face& f) {
        f.keys("4");
        f.line("NY");
        f.line("1010");
        f.keys("3 6");
      },
      [](Face& f) {
        f.keys("5");
        f.keys("3 6");
      },
      [](Face& f) {
        f.keys("5");
        f.keys("2 6");
      },
      [](Face& f) {
        f.keys("5");
        f.keys("1");
        for (int i = 0; i < 50; ++i) f.keys(" ");
      },
  };
  compareHintedReads(detail);
  runScript(detail, scripts[inputHash(data, size) % std::size(scripts)]);
  return 0;
}
