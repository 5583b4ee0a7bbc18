/*
 * Renders templates with formatUsing and compares the text it gives, padding blanks included. A
 * field is either a pair of backslashes with only blanks between them, as wide as the whole mark,
 * or a single ! for one character; everything else is literal. One test sends a table of templates
 * and items through render, another walks an item's length across one field's width, and the last
 * pins widths and field positions of what buildTemplates returns.
 */
#include "format/format_using.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "format/templates.h"

namespace ona::format {
namespace {

struct Case {
  std::string name;
  std::string templ;
  std::vector<std::string> items;
  std::string expected;
};

// The items go to formatUsing as a braced list, whose length is fixed where it is written, so each
// count has its own call. A case may hold one to three items: any other count reaches the default
// and is rendered with none.
std::string render(const Case& c) {
  switch (c.items.size()) {
    case 1:
      return formatUsing(c.templ, {c.items[0]});
    case 2:
      return formatUsing(c.templ, {c.items[0], c.items[1]});
    case 3:
      return formatUsing(c.templ, {c.items[0], c.items[1], c.items[2]});
    default:
      return formatUsing(c.templ, {});
  }
}

TEST(FormatUsing, RendersFieldsAndLiterals) {
  const Templates t = buildTemplates();
  const std::vector<Case> cases = {
      {"company and date",
       t.companyStatus.text(),
       {"Acme B", "11/30/26"},
       "    Company Name: Acme B" + std::string(14, ' ') + "        Status Date: 11/30/26   "},
      {"long product name is cut to the field",
       t.productReport.text(),
       {"ABCDEFGHIJKLMNOPQRSTUVWXYZ1234", "BSA"},
       "         REPORT ON PRODUCT: ABCDEFGHIJKLMNOPQRSTUVWX         (BSA)"},
      {"rules end with a blank",
       t.stateTariffRule.text(),
       {t.singleRule5, t.singleRule50},
       "         " + t.singleRule5 + "    " + t.singleRule50 + " "},
      {"empty item gives blanks",
       t.holdingCompany.text(),
       {""},
       "             Holding Company Name: " + std::string(20, ' ')},
      {"item as wide as its field",
       t.stateTariffRow.text(),
       {"NY", std::string(52, 'x')},
       "           NY     " + std::string(52, 'x')},
      {"trailing literal with the last item",
       t.serviceGeneric.text(),
       {"Generic"},
       "            [ Generic Name: Generic" + std::string(17, ' ') + " ]"},
      {"whole text field",
       t.continued.text(),
       {"New York         "},
       "  REPORT ON: New York           (continued)"},
      {"escaped character",
       t.serviceCodeTitle.text(),
       {"1010"},
       "                 Tariff References for ONA Service Code # 1010    "},
      {"first-character field", "x!y", {"ABC"}, "xAy"},
      {"first-character field of an empty item", "x!y", {""}, "x y"},
      {"fewer items than fields stops after the field's literals",
       "<\\ \\>|\\ \\]",
       {"ab"},
       "<ab >|"},
      {"more items than fields start the template again", "<\\\\>", {"ab", "cd"}, "<ab><cd>"},
      {"unclosed backslash is literal", "a\\ b\\\\", {"xy"}, "a\\ bxy"},
      {"template without fields", "plain", {"x"}, "plain"},
      {"blanks outside fields are literal", "  !  ", {"Q"}, "  Q  "},
  };
  for (const auto& c : cases) EXPECT_EQ(render(c), c.expected) << c.name;
}

// An item of every length, from none to past its field, over a field between literals:
// cut to the field, the rest of it blanks, the literals on either side as they stand.
TEST(FormatUsing, ItemsOfEveryLengthFillTheirField) {
  // The field is 36 wide: 34 blanks and the two backslashes. Lengths 37 to 40 are therefore cut.
  const Template templ("<\\" + std::string(34, ' ') + "\\>!|");
  for (std::size_t length = 0; length <= 40; ++length) {
    std::string item;
    for (std::size_t i = 0; i < length; ++i) item += static_cast<char>('a' + i % 26);
    const std::string shown = item.substr(0, 36);
    // The second item must land in the ! right after the literal >, whatever the first item's
    // length.
    EXPECT_EQ(formatUsing(templ, {item, "Q"}),
              "<" + shown + std::string(36 - shown.size(), ' ') + ">Q|")
        << "length " << length;
  }
}

TEST(FormatUsing, FixedTemplatesHaveTheirColumns) {
  const Templates t = buildTemplates();
  const std::string row = formatUsing(t.productTariffRow.text(), {"P", "T"});
  EXPECT_EQ(row.size(), 78u);
  // Offsets count from 0, so this is the third column.
  EXPECT_EQ(row.substr(2, 1), "P");
  EXPECT_EQ(row.substr(28, 1), "T");
  EXPECT_EQ(formatUsing(t.companyStatus.text(), {"Acme B", "11/30/26"}).size(), 70u);
  // find gives the first T, so this also requires that no literal before the field holds one.
  EXPECT_EQ(formatUsing(t.tariffRow.text(), {"T"}).find('T'), 17u);
  EXPECT_EQ(formatUsing(t.tariffRule.text(), {t.dashRule50}),
            std::string(13, ' ') + t.dashRule50 + " ");
  EXPECT_EQ(formatUsing(t.productName.text(), {"x"}).find('x'), 36u);
  EXPECT_EQ(formatUsing(t.productGeneric.text(), {"G"}).size(), 62u);
  EXPECT_EQ(formatUsing(t.stateReport.text(), {"Ohio"}).find("Ohio"), 37u);
  EXPECT_EQ(formatUsing(t.tariffContinuation.text(), {"T"}).find('T'), 28u);
}

}  // namespace
}  // namespace ona::format
