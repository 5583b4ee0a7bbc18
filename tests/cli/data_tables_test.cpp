// `export OUTDIR` and `import INDIR`: the release as five CSV tables and back, on files
// held in memory: the tables' exact bytes, the data files import writes, the faults of
// each column rule with the data directory left as it was, the earlier release put back
// when the check finds an error, and round trips of the sample and of a random release.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <random>
#include <set>

#include "cli/cli_fixtures.h"
#include "format/csv_reader.h"
#include "support/memory_files.h"

namespace ona::testing {
namespace {

using platform::FileCall;
using platform::FileFault;
using platform::MemoryFiles;

const std::vector<std::string> kTableNames = {"company.csv", "states.csv", "tariffs.csv",
                                              "services.csv", "references.csv"};

// A small release with what a spreadsheet gets wrong: a comma, double quotes and a code
// page 437 letter in a name, a name that begins with "=", a company name that begins
// with a blank, a state without references.
void writeSmallSet(const DataDir& dir) {
  dir.writeLines("MASTER.TR", {"NY:001 NY Tariff One Sec. 1", "NY:002 NY Tariff Two Sec. 2",
                               "PA:003 " + kAwkwardTariff, "CT:001 CT Tariff One Sec. 1"});
  dir.writeLines("MASTER.SVC",
                 {serviceLine("1010", "Circuit Sw Line BSA", "BSA", "N", "ShoreLine Basic"),
                  serviceLine("2020", "=SUM(A1)", "BSE", "R", "ShoreForward")});
  dir.writeLines("DETAIL.TR", {headerLine("Meridian Holdings", " Lakeshore Bell", "09/30/91"),
                               "AREA NY New York", "TREF 1010 001", "TREF 2020 001 002",
                               "AREA PA Pennsylvania", "TREF 1010 003", "AREA CT Connecticut"});
  dir.write("INTRO", "Welcome\r\n");
}

const std::map<std::string, std::string> kSmallTables = {
    {"company.csv",
     "holding,operating,statusDate\r\nMeridian Holdings, Lakeshore Bell,09/30/91\r\n"},
    {"states.csv", "state,name\r\nNY,New York\r\nPA,Pennsylvania\r\nCT,Connecticut\r\n"},
    {"tariffs.csv",
     "state,tariff,name\r\nNY,001,NY Tariff One Sec. 1\r\nNY,002,NY Tariff Two Sec. 2\r\n"
     "PA,003,\"PA Tariff, \"\"Three\"\" Caf\xC3\xA9 Sec. 3\"\r\nCT,001,CT Tariff One Sec. 1\r\n"},
    {"services.csv",
     "service,genericName,classification,scope,productName\r\n"
     "1010,Circuit Sw Line BSA,BSA,N,ShoreLine Basic\r\n2020,=SUM(A1),BSE,R,ShoreForward\r\n"},
    {"references.csv",
     "state,service,slot1,slot2,slot3,slot4\r\nNY,1010,001,,,\r\nNY,2020,001,002,,\r\n"
     "PA,1010,003,,,\r\n"},
};

// Every file of a directory and its bytes.
std::map<std::string, std::string> contents(const DataDir& dir) {
  std::map<std::string, std::string> all;
  for (const std::string& name : dir.files()) all[name] = dir.read(name);
  return all;
}

void writeTables(const DataDir& dir, const std::map<std::string, std::string>& tables) {
  for (const auto& [name, bytes] : tables) dir.write(name, bytes);
}

TEST(ExportCommand, WritesTheFiveTables) {
  MemoryFiles files;
  MemoryDir data(files, "/data");
  writeSmallSet(data);
  MemoryDir tables(files, "/data/tables");
  const CommandRun run = runCommandLine(files, {"-C", "/data", "export", "tables"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(contents(tables), kSmallTables);
}

// What the tables cannot hold, named as the check names it, with nothing written; a
// Ctrl-Z at the very end is no such thing.
TEST(ExportCommand, RefusesWhatTheTablesCannotHold) {
  struct Case {
    std::string name;
    std::function<void(const DataDir&)> write;
    std::string err;
  };
  const auto withDamaged = [](const DataDir& dir) {
    writeDataSet(dir, DataSet::kDamaged);
    dir.write("INTRO", "Welcome\r\n");
  };
  const std::string refusal = "ona-tariff: nothing exported: the tables cannot hold these lines\n";
  const std::vector<Case> cases = {
      {"damaged", withDamaged,
       "DETAIL.TR:2:1: error: reference before the first AREA line: it belongs to no state, "
       "and the reports pass over it\n"
       "DETAIL.TR:9:1: error: line of no known kind (it begins with \"junk\", not AREA or "
       "TREF): menu items 3 and 4 end state PA's references here, missing the 1 TREF line "
       "after it; items 2 and 5 pass over it\n" +
           refusal},
      {"text after a Ctrl-Z in DETAIL.TR",
       [](const DataDir& dir) {
         writeSmallSet(dir);
         dir.write("DETAIL.TR", dir.read("DETAIL.TR") + "\x1aTREF 1010 001\r\n");
       },
       "DETAIL.TR:8:1: error: Ctrl-Z ends the file here: the program ignores the 15 bytes after "
       "it\n" +
           refusal},
      {"text after a Ctrl-Z in MASTER.SVC",
       [](const DataDir& dir) {
         writeSmallSet(dir);
         dir.write("MASTER.SVC", dir.read("MASTER.SVC") + "\x1a" + "3030:Dial\r\n");
       },
       "MASTER.SVC:3:1: error: Ctrl-Z ends the file here: the program ignores the 11 bytes after "
       "it\n" +
           refusal},
      {"a Ctrl-Z at the end",
       [](const DataDir& dir) {
         writeSmallSet(dir);
         dir.write("DETAIL.TR", dir.read("DETAIL.TR") + "\x1a");
       },
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryFiles files;
    MemoryDir data(files, "/data");
    c.write(data);
    MemoryDir out(files, "/data/out");
    const CommandRun run = runCommandLine(files, {"-C", "/data", "export", "out"});
    EXPECT_EQ(run.status, c.err.empty() ? 0 : 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, c.err);
    if (c.err.empty()) {
      EXPECT_EQ(contents(out), kSmallTables);
    } else {
      EXPECT_EQ(out.files(), std::vector<std::string>{});
    }
  }
}

// Data that cannot be loaded, and a directory of the tables that cannot be used: status 2
// and nothing written.
TEST(ExportCommand, TroubleWritesNothing) {
  struct Case {
    std::string name;
    std::function<void(const DataDir&)> change;
    std::string outDirectory;
    std::string err;
  };
  const std::vector<Case> cases = {
      {"no MASTER.SVC", [](const DataDir& dir) { dir.remove("MASTER.SVC"); }, "/out",
       "ona-tariff: cannot open MASTER.SVC: No such file or directory\n"},
      {"no such directory", [](const DataDir&) {}, "/elsewhere",
       "ona-tariff: cannot use the directory /elsewhere: No such file or directory\n"},
      {"a file, not a directory", [](const DataDir&) {}, "INTRO",
       "ona-tariff: cannot use the directory /data/INTRO: Not a directory\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryFiles files;
    MemoryDir data(files, "/data");
    writeSmallSet(data);
    c.change(data);
    const auto before = contents(data);
    files.makeDirectory("/out");
    const CommandRun run = runCommandLine(files, {"-C", "/data", "export", c.outDirectory});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(files.list("/out"), std::vector<std::string>{});
    EXPECT_EQ(contents(data), before);
  }
}

TEST(ImportCommand, WritesFixedColumnsAndKeepsTheEarlierFiles) {
  MemoryFiles files;
  MemoryDir data(files, "/data");
  data.write("MASTER.TR", "earlier tariffs\r\n");
  data.write("INTRO", "Welcome\r\n");
  MemoryDir tables(files, "/tables");
  writeTables(tables, kSmallTables);
  const CommandRun run = runCommandLine(files, {"-C", "/data", "import", "/tables"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "no findings in 4 files\n");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(data.files(), (std::vector<std::string>{"DETAIL.TR", "INTRO", "MASTER.SVC", "MASTER.TR",
                                                    "MASTER.TR.bak"}));
  EXPECT_EQ(data.read("MASTER.TR.bak"), "earlier tariffs\r\n");
  EXPECT_EQ(data.read("INTRO"), "Welcome\r\n");
  EXPECT_EQ(data.read("MASTER.TR"),
            crlf({"NY:001 " + pad("NY Tariff One Sec. 1", 65),
                  "NY:002 " + pad("NY Tariff Two Sec. 2", 65), "PA:003 " + pad(kAwkwardTariff, 65),
                  "CT:001 " + pad("CT Tariff One Sec. 1", 65)}));
  EXPECT_EQ(
      data.read("MASTER.SVC"),
      crlf({pad(serviceLine("1010", "Circuit Sw Line BSA", "BSA", "N", "ShoreLine Basic"), 60),
            pad(serviceLine("2020", "=SUM(A1)", "BSE", "R", "ShoreForward"), 60)}));
  EXPECT_EQ(data.read("DETAIL.TR"),
            crlf({"COMP " + pad("Meridian Holdings", 19) + " " + pad(" Lakeshore Bell", 19) +
                      std::string(14, ' ') + pad("09/30/91", 9),
                  "AREA NY " + pad("New York", 19), "TREF 1010 001            ",
                  "TREF 2020 001 002        ", "AREA PA " + pad("Pennsylvania", 19),
                  "TREF 1010 003            ", "AREA CT " + pad("Connecticut", 19)}));
  EXPECT_EQ(files.statusOf("/data/DETAIL.TR")->permissions, 0644u);
}

// What a spreadsheet may write when it saves the tables: a byte order mark, LF line ends,
// every field quoted, an empty line at the end. The same files as from the tables as
// export wrote them.
TEST(ImportCommand, WhatSpreadsheetsWriteIsTaken) {
  const auto import = [](const std::map<std::string, std::string>& tables) {
    MemoryFiles files;
    MemoryDir data(files, "/data");
    data.write("INTRO", "Welcome\r\n");
    MemoryDir dir(files, "/tables");
    writeTables(dir, tables);
    const CommandRun run = runCommandLine(files, {"-C", "/data", "import", "/tables"});
    EXPECT_EQ(run.status, 0) << run.err;
    return contents(data);
  };
  std::map<std::string, std::string> saved;
  for (const auto& [name, bytes] : kSmallTables) {
    std::string text = "\xEF\xBB\xBF";
    format::CsvParser parser([&](std::vector<format::CsvField>& fields) {
      for (std::size_t i = 0; i < fields.size(); ++i) {
        std::string quoted;
        for (const char c : fields[i].text) quoted += c == '"' ? "\"\"" : std::string(1, c);
        text += (i > 0 ? ",\"" : "\"") + quoted + "\"";
      }
      text += "\n";
    });
    parser.feed(bytes);
    parser.end();
    saved[name] = text + "\n";
  }
  EXPECT_EQ(import(saved), import(kSmallTables));
}

// An import of the small tables, changed first by `change` (which may also plant faults
// in the files), into the small release: its run, and whether every file of the release
// stayed as it was.
struct ImportRun : CommandRun {
  bool unchanged = false;
};
ImportRun importChanged(const std::function<void(MemoryFiles&, const DataDir&)>& change) {
  MemoryFiles files;
  MemoryDir data(files, "/data");
  writeSmallSet(data);
  const auto before = contents(data);
  MemoryDir tables(files, "/tables");
  writeTables(tables, kSmallTables);
  change(files, tables);
  ImportRun run;
  static_cast<CommandRun&>(run) = runCommandLine(files, {"-C", "/data", "import", "/tables"});
  run.unchanged = contents(data) == before;
  return run;
}

// Each rule of the tables' columns, and what makes a table unreadable: the exact lines on
// standard error, status 1, and the data directory as it was.
TEST(ImportCommand, FaultsLeaveTheDirectoryAsItWas) {
  struct Case {
    std::string table;
    std::string bytes;
    std::string err;
  };
  const std::string services = "service,genericName,classification,scope,productName\r\n";
  const std::string references = "state,service,slot1,slot2,slot3,slot4\r\n";
  const std::vector<Case> cases = {
      {"services.csv", services + "1010,Circuit Sw Line BSA Analog,BSA,N,ShoreLine\r\n",
       "services.csv:2:6: error: genericName is 26 characters long; the column holds 24\n"},
      {"services.csv", services + "10A0,Circuit,BSA,N,ShoreLine\r\n",
       "services.csv:2:1: error: service \"10A0\" is not 4 digits\n"},
      {"tariffs.csv", "state,tariff,name\r\nNY,01,One\r\n",
       "tariffs.csv:2:4: error: tariff \"01\" is not 3 digits\n"},
      {"references.csv", references + "NY,1010,001,7X7,,\r\n",
       "references.csv:2:13: error: slot2 \"7X7\" is neither empty nor 3 digits\n"},
      {"states.csv", "state,name\r\nN,New York\r\n",
       "states.csv:2:1: error: state \"N\" is not two characters without a blank\n"},
      {"services.csv", services + "1010,Circuit,BSA,n,ShoreLine\r\n",
       "services.csv:2:18: error: scope \"n\" is not N, R or empty\n"},
      {"services.csv", services + "1010,Circuit \xE2\x98\x83,BSA,N,ShoreLine\r\n",
       "services.csv:2:6: error: genericName holds \"\xE2\x98\x83\", which code page 437 cannot "
       "write\n"},
      {"tariffs.csv", "state,tariff,name\r\nNY,001,One \xE2\x86\x92 Two\r\n",
       "tariffs.csv:2:8: error: name holds \"\xE2\x86\x92\", which stands for a control byte in "
       "code page 437\n"},
      {"tariffs.csv", "state,tariff,name\r\nNY,001,\"Line\r\nbreak\"\r\n",
       "tariffs.csv:2:8: error: name holds the control character U+000D, which a data line "
       "cannot hold\n"},
      {"company.csv", "holding,operating,statusDate\r\nMeridian \xFF,Lakeshore,09/30/91\r\n",
       "company.csv:2:1: error: holding holds bytes that are not UTF-8\n"},
      {"services.csv", "service,generic,classification,scope,productName\r\n",
       "services.csv:1:1: error: the header row is not "
       "service,genericName,classification,scope,productName\n"},
      {"services.csv", "",
       "services.csv:1:1: error: no header row: it is "
       "service,genericName,classification,scope,productName\n"},
      {"services.csv", services + "1010,Circuit,BSA,N\r\n",
       "services.csv:2:1: error: 4 fields, not 5\n"},
      {"company.csv", "holding,operating,statusDate\r\n",
       "company.csv:2:1: error: no company row\n"},
      {"company.csv", "holding,operating,statusDate\r\nA,B,01/01/91\r\nC,D,01/01/92\r\n",
       "company.csv:3:1: error: a second company row: the release has one company\n"},
      {"references.csv", references + "NJ,1010,001,,,\r\n",
       "references.csv:2:1: error: state \"NJ\" is not in states.csv\n"},
      {"references.csv", references + "PA,1010,003,,,\r\nNY,1010,001,,,\r\n",
       "references.csv:3:1: error: state \"NY\" comes after a later state of states.csv: the "
       "references follow the order of states.csv\n"},
      {"services.csv", services + "1010,Circuit \"Sw\",BSA,N,ShoreLine\r\n",
       "services.csv:2:14: error: a double quote inside a field that does not begin with one\n"},
      {"services.csv", services + "1010,\"Circuit\"x,BSA,N,ShoreLine\r\n",
       "services.csv:2:15: error: text after the closing double quote of a field\n"},
      {"services.csv", services + "1010,\"Circuit,BSA,N,ShoreLine\r\n",
       "services.csv:2:6: error: a quoted field that the file ends inside\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.err);
    const ImportRun run =
        importChanged([&](MemoryFiles&, const DataDir& tables) { tables.write(c.table, c.bytes); });
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, c.err + "ona-tariff: nothing imported: 1 error\n");
    EXPECT_TRUE(run.unchanged);
  }
}

TEST(ImportCommand, FaultsOfEveryTableAreNamedTogether) {
  MemoryFiles files;
  MemoryDir data(files, "/data");
  MemoryDir tables(files, "/tables");
  writeTables(tables, kSmallTables);
  tables.write("states.csv", "state,name\r\nNY,New York State of the Union\r\nPA,Penn\r\n");
  tables.write("services.csv",
               "service,genericName,classification,scope,productName\r\n"
               "1010,A,BSAX,N,B\r\n2020,A,BSA,X,B\r\n");
  const CommandRun run = runCommandLine(files, {"-C", "/data", "import", "/tables"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "states.csv:2:4: error: name is 27 characters long; the column holds 19\n"
            "services.csv:2:8: error: classification is 4 characters long; the column holds 3\n"
            "services.csv:3:12: error: scope \"X\" is not N, R or empty\n"
            "ona-tariff: nothing imported: 3 errors\n");
  EXPECT_EQ(data.files(), std::vector<std::string>{});
}

// A table that cannot be read, an error the check finds in the new release, a rename
// that fails while it is put in place: the status, the exact output, and the release as
// it was (the files renamed already put back).
TEST(ImportCommand, TroubleLeavesTheReleaseAsItWas) {
  struct Case {
    std::string name;
    std::function<void(MemoryFiles&, const DataDir&)> change;
    int status;
    std::string out;
    std::string err;
  };
  const std::vector<Case> cases = {
      {"a missing table", [](MemoryFiles&, const DataDir& tables) { tables.remove("tariffs.csv"); },
       2, "", "ona-tariff: cannot open /tables/tariffs.csv: No such file or directory\n"},
      {"an error of the check",
       [](MemoryFiles&, const DataDir& tables) {
         tables.write("references.csv",
                      "state,service,slot1,slot2,slot3,slot4\r\nNY,1010,009,,,\r\n");
       },
       1,
       "DETAIL.TR:3:11: error: tariff NY:009 is not in MASTER.TR: the reports print "
       "\"*UNKNOWN TARIFF 009 FOR NY*\" in its place\n"
       "1 error: reference to an unknown tariff\n"
       "1 error in 4 files\n",
       "ona-tariff: the imported release has errors: the earlier release is back in place\n"},
      {"a failed rename",
       [](MemoryFiles& files, const DataDir&) {
         files.fail(FileFault::once(FileCall::kRename, EIO).on("DETAIL.TR"));
       },
       2, "", "ona-tariff: cannot write /data/DETAIL.TR: Input/output error\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ImportRun run = importChanged(c.change);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, c.err);
    EXPECT_TRUE(run.unchanged);
  }
}

// Data files that are symbolic links to files kept elsewhere, one by an absolute text and
// one by a relative one: the links stay links, the files they lead to get the new bytes
// and keep their earlier ones as NAME.bak beside them, whether the file system gives the
// earlier file a second name or it is copied; an error of the check puts the earlier
// bytes back behind the links. A link to a missing file is refused, nothing written.
TEST(ImportCommand, WritesThroughSymbolicLinks) {
  // The files a plain import writes, to compare with.
  std::map<std::string, std::string> plain;
  {
    MemoryFiles files;
    MemoryDir data(files, "/data");
    data.write("INTRO", "Welcome\r\n");
    MemoryDir tables(files, "/tables");
    writeTables(tables, kSmallTables);
    ASSERT_EQ(runCommandLine(files, {"-C", "/data", "import", "/tables"}).status, 0);
    plain = contents(data);
  }
  for (const bool hardLinks : {true, false}) {
    SCOPED_TRACE(hardLinks ? "with hard links" : "without hard links");
    MemoryFiles files;
    MemoryDir store(files, "/store");
    store.write("detail-1991.tr", "earlier detail\r\n");
    store.write("tariffs.tr", "earlier tariffs\r\n");
    MemoryDir data(files, "/data");
    data.write("INTRO", "Welcome\r\n");
    data.makeLink("DETAIL.TR", "/store/detail-1991.tr");
    data.makeLink("MASTER.TR", "../store/tariffs.tr");
    MemoryDir tables(files, "/tables");
    writeTables(tables, kSmallTables);
    if (!hardLinks) files.fail(FileFault::from(FileCall::kHardLink, EPERM));
    const CommandRun run = runCommandLine(files, {"-C", "/data", "import", "/tables"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "no findings in 4 files\n");
    EXPECT_EQ(data.files(),
              (std::vector<std::string>{"DETAIL.TR", "INTRO", "MASTER.SVC", "MASTER.TR"}));
    EXPECT_TRUE(data.isLink("DETAIL.TR"));
    EXPECT_TRUE(data.isLink("MASTER.TR"));
    EXPECT_EQ(contents(store),
              (std::map<std::string, std::string>{{"detail-1991.tr", plain.at("DETAIL.TR")},
                                                  {"detail-1991.tr.bak", "earlier detail\r\n"},
                                                  {"tariffs.tr", plain.at("MASTER.TR")},
                                                  {"tariffs.tr.bak", "earlier tariffs\r\n"}}));
    EXPECT_EQ(data.read("MASTER.SVC"), plain.at("MASTER.SVC"));

    // An import the check finds an error in: the bytes of the first import are back.
    tables.write("references.csv", "state,service,slot1,slot2,slot3,slot4\r\nNY,1010,009,,,\r\n");
    const auto before = contents(store);
    const CommandRun faulty = runCommandLine(files, {"-C", "/data", "import", "/tables"});
    EXPECT_EQ(faulty.status, 1);
    EXPECT_EQ(
        faulty.err,
        "ona-tariff: the imported release has errors: the earlier release is back in place\n");
    EXPECT_TRUE(data.isLink("DETAIL.TR"));
    EXPECT_EQ(contents(store).at("detail-1991.tr"), before.at("detail-1991.tr"));
    EXPECT_EQ(contents(store).at("tariffs.tr"), before.at("tariffs.tr"));
  }
  MemoryFiles files;
  MemoryDir data(files, "/data");
  data.write("INTRO", "Welcome\r\n");
  data.makeLink("DETAIL.TR", "/store/gone.tr");
  MemoryDir tables(files, "/tables");
  writeTables(tables, kSmallTables);
  const CommandRun run = runCommandLine(files, {"-C", "/data", "import", "/tables"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err,
            "ona-tariff: cannot write /data/DETAIL.TR: it is a symbolic link to a missing file\n");
  EXPECT_EQ(data.files(), (std::vector<std::string>{"DETAIL.TR", "INTRO"}));
  EXPECT_TRUE(files.removalsOnFatalSignal().empty());
}

// What the reports print of a release, every form of every list and of all states.
std::string reports(MemoryFiles& files, const std::string& directory) {
  std::string all;
  for (const std::vector<std::string>& words : {std::vector<std::string>{"report", "all"},
                                                {"report", "all", "--format", "json"},
                                                {"list", "states"},
                                                {"list", "services", "--format", "csv"},
                                                {"list", "tariffs"}}) {
    std::vector<std::string> args = {"-C", directory};
    args.insert(args.end(), words.begin(), words.end());
    const CommandRun run = runCommandLine(files, args);
    EXPECT_EQ(run.status, 0) << run.err;
    all += run.out;
  }
  return all;
}

// Export, import into a directory of its own, export and import again: the reports print
// the same at each step, and the second import writes the first one's files byte for byte.
void expectRoundTrip(MemoryFiles& files, const std::string& directory) {
  const std::string printed = reports(files, directory);
  ASSERT_NE(printed, "");
  std::string from = directory;
  std::vector<std::map<std::string, std::string>> imported;
  for (const char* step : {"1", "2"}) {
    const std::string tables = std::string("/tables") + step;
    const std::string to = std::string("/imported") + step;
    files.makeDirectory(tables);
    MemoryDir target(files, to);
    target.write("INTRO", "Welcome\r\n");
    const CommandRun exported = runCommandLine(files, {"-C", from, "export", tables});
    ASSERT_EQ(exported.status, 0) << exported.err;
    const CommandRun run = runCommandLine(files, {"-C", to, "import", tables});
    ASSERT_EQ(run.status, 0) << run.err << run.out;
    EXPECT_EQ(reports(files, to), printed);
    imported.push_back(contents(target));
    from = to;
  }
  EXPECT_EQ(imported[1], imported[0]);
}

TEST(ImportCommand, RoundTripOfTheSample) {
  MemoryFiles files;
  MemoryDir data(files, "/data");
  writeDataSet(data, DataSet::kSample);
  expectRoundTrip(files, "/data");
}

// A release of random states, tariffs, services and references: names of any code page
// 437 character a line can hold (commas, double quotes, letters above 127), fields that
// end in blanks or at the line's end, slots left empty.
TEST(ImportCommand, RoundTripOfARandomRelease) {
  std::mt19937 random(20261225);
  const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const auto digits = [&](int width) {
    std::string code;
    for (int i = 0; i < width; ++i) code += static_cast<char>('0' + pick(10));
    return code;
  };
  const std::string alphabet = "ABCXYZ abcxyz 0189 ,\"=.-/\x82\x84\x8e\x9c\xe1\xfe\x7f";
  const auto name = [&](std::size_t width) {
    std::string text;
    const std::size_t length = static_cast<std::size_t>(pick(static_cast<int>(width) + 1));
    for (std::size_t i = 0; i < length; ++i)
      text += alphabet[pick(static_cast<int>(alphabet.size()))];
    return text;
  };
  std::vector<std::string> states;
  std::set<std::string> seen;
  while (states.size() < 6) {
    std::string code = {static_cast<char>('A' + pick(26)), static_cast<char>('A' + pick(26))};
    if (seen.insert(code).second) states.push_back(code);
  }
  std::vector<std::string> tariffLines;
  std::map<std::string, std::vector<std::string>> tariffsOf;
  for (const std::string& state : states) {
    std::set<std::string> codes;
    while (codes.empty()) {
      for (int i = 0; i < 1 + pick(8); ++i) codes.insert(digits(3));
      codes.erase("000");
    }
    for (const std::string& code : codes) {
      tariffLines.push_back(state + ":" + code + " " + name(65));
      tariffsOf[state].push_back(code);
    }
  }
  std::vector<std::string> serviceLines;
  std::vector<std::string> serviceCodes;
  std::set<std::string> serviceSeen;
  while (serviceCodes.size() < 12) {
    const std::string code = digits(4);
    if (!serviceSeen.insert(code).second) continue;
    serviceCodes.push_back(code);
    serviceLines.push_back(
        serviceLine(code, name(24), name(3), pick(2) == 0 ? "N" : "R", name(24)));
  }
  std::vector<std::string> detail = {
      headerLine(name(19), name(19), digits(2) + "/" + digits(2) + "/" + digits(2))};
  for (const std::string& state : states) {
    // The text reports print a state's name as its line holds it, trailing blanks and
    // all, and the tables keep no trailing blanks: the AREA lines are in fixed columns, as
    // import writes them and as the sample has them.
    detail.push_back("AREA " + state + " " + pad(name(19), 19));
    for (int i = 0; i < pick(10); ++i) {
      std::string line = "TREF " + serviceCodes[static_cast<std::size_t>(pick(12))];
      const std::vector<std::string>& codes = tariffsOf[state];
      for (int slot = 0; slot < 1 + pick(4); ++slot) {
        line += " " + codes[static_cast<std::size_t>(pick(static_cast<int>(codes.size())))];
      }
      detail.push_back(line);
    }
  }
  MemoryFiles files;
  MemoryDir data(files, "/data");
  data.writeLines("MASTER.TR", tariffLines);
  data.writeLines("MASTER.SVC", serviceLines);
  data.writeLines("DETAIL.TR", detail);
  data.write("INTRO", "Welcome\r\n");
  expectRoundTrip(files, "/data");
}

}  // namespace
}  // namespace ona::testing
