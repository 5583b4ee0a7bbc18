#include "data/detail_file.h"

#include <gtest/gtest.h>

#include <random>

#include "support/scripted_run.h"

namespace ona::data {
namespace {

// The lines a pass wants come out the same whether the file is read in small pieces,
// whatever lies between them, and with every line read one by one.
TEST(DetailFile, ReadUntilFindsTheSameLinesInPieces) {
  std::mt19937 random(1914);
  std::vector<std::string> lines = {"COMP header"};
  for (int i = 0; i < 3000; ++i) {
    switch (random() % 4) {
      case 0:
        lines.push_back("AREA " + std::string(1, static_cast<char>('A' + i % 26)) + "Y x");
        break;
      case 1:
        lines.push_back("TREF 1010 00" + std::to_string(i % 10));
        break;
      case 2:
        lines.push_back("TREF 2020 001 " + std::string(random() % 300, 'z'));
        break;
      default:
        lines.push_back(std::string(random() % 90, '-'));
        break;
    }
  }
  testing::TempDir dir;
  dir.writeLines(kDetailFileName, lines);
  const auto wanted = [](const DetailLine& line) {
    return line.kind == DetailLineKind::kArea ||
           (line.kind == DetailLineKind::kTariffRef && line.serviceCode() == "1010");
  };
  std::vector<std::string> oneByOne;
  {
    DetailFile detail(platform::systemFiles(), dir.path());
    while (!detail.atEnd()) {
      const DetailLine line = detail.readDetailLine();
      if (wanted(line)) oneByOne.emplace_back(line.text);
    }
  }
  ASSERT_GT(oneByOne.size(), 1000u);
  for (std::size_t piece : {std::size_t{300}, std::size_t{4096}, std::size_t{1} << 20}) {
    DetailFile detail(platform::systemFiles(), dir.path(), piece);
    std::vector<std::string> found;
    while (const auto line = detail.readUntil(wanted)) found.emplace_back(line->text);
    EXPECT_EQ(found, oneByOne) << "piece " << piece;
  }
}

// Lines passed over by a hint a block at a time: the lines a pass wants are those it
// finds line by line, whatever the line ends (CR LF, lone CR, lone LF, empty lines),
// lines longer than 255 characters that are read as several, control bytes and a
// Ctrl-Z that ends the text, in pieces of any size.
TEST(DetailFile, ReadUntilWithAHintFindsTheSameLines) {
  std::mt19937 random(20261224);
  const std::vector<std::string> ends = {"\r\n", "\r\n", "\r\n", "\r", "\n", "\r\n\r\n"};
  for (int round = 0; round < 40; ++round) {
    std::string text = "COMP header\r\n";
    const int lines = 200 + static_cast<int>(random() % 3000);
    for (int i = 0; i < lines; ++i) {
      switch (random() % 6) {
        case 0:
          text += "AREA " + std::string(1, static_cast<char>('A' + i % 26)) + "Y x";
          break;
        case 1:
          text += "TREF 1010 00" + std::to_string(i % 10);
          break;
        case 2:
          // Cut into several lines, one of which may begin "AREA" or name the code.
          text += "TREF 2020 " + std::string(200 + random() % 400, 'z') +
                  (random() % 2 ? "AREA NY" : "TREF 1010 001");
          break;
        case 3:
          text += random() % 2 ? "TREF\t1010 001" : "A";
          break;
        default:
          text += "TREF 2020 001 002";
          break;
      }
      text += ends[random() % ends.size()];
      if (round % 8 == 7 && i == lines / 2) text += "\x1a";  // the rest is not read
    }
    testing::TempDir dir;
    dir.write(kDetailFileName, text);
    const auto wanted = [](const DetailLine& line) {
      return line.kind == DetailLineKind::kArea ||
             (line.kind == DetailLineKind::kTariffRef && line.serviceCode() == "1010");
    };
    const auto isArea = [](const DetailLine& line) { return line.kind == DetailLineKind::kArea; };
    std::vector<std::string> oneByOne;
    std::vector<std::string> areas;
    {
      DetailFile detail(platform::systemFiles(), dir.path());
      while (!detail.atEnd()) {
        const DetailLine line = detail.readDetailLine();
        if (wanted(line)) oneByOne.emplace_back(line.text);
        if (isArea(line)) areas.emplace_back(line.text);
      }
    }
    for (std::size_t piece : {std::size_t{300}, std::size_t{1000}, std::size_t{1} << 20}) {
      DetailFile detail(platform::systemFiles(), dir.path(), piece);
      std::vector<std::string> found;
      while (const auto line = detail.readUntil(wanted, DetailFile::areaHint("1010"))) {
        found.emplace_back(line->text);
      }
      EXPECT_EQ(found, oneByOne) << "round " << round << ", piece " << piece;
      DetailFile again(platform::systemFiles(), dir.path(), piece);
      found.clear();
      while (const auto line = again.readUntil(isArea, DetailFile::areaHint())) {
        found.emplace_back(line->text);
      }
      EXPECT_EQ(found, areas) << "round " << round << ", piece " << piece;
    }
  }
}

}  // namespace
}  // namespace ona::data
