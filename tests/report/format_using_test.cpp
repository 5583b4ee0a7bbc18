/*
 * Pins the text formatUsing makes from a template and a list of items, using small templates
 * written here and those buildTemplates returns. The first test sends a table of cases through
 * render and compares whole strings, blanks included. The second looks mainly at line widths and
 * at the column where an item lands.
 */
#include "report/format_using.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report/templates.h"

namespace ona::report {
namespace {

struct Case {
  std::string name;
  std::string templ;
  std::vector<std::string> items;
  std::string expected;
};

// A braced list has its length fixed in the source, so the item count picks the call. No items, or
// more than three, render with an empty list: a case with four items needs its own branch.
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
  // Two backslashes with only blanks between them are one field, as wide as the whole group:
  // backslash, blank, backslash takes 3 characters, so "ab" comes out as "ab" and one blank.
  const std::vector<Case> cases = {
      {"company and date",
       t.companyStatus,
       {"Acme B", "11/30/26"},
       "    Company Name: Acme B" + std::string(14, ' ') + "        Status Date: 11/30/26   "},
      {"long product name is cut to the field",
       t.productReport,
       {"ABCDEFGHIJKLMNOPQRSTUVWXYZ1234", "BSA"},
       "         REPORT ON PRODUCT: ABCDEFGHIJKLMNOPQRSTUVWX         (BSA)"},
      {"rules end with a blank",
       t.stateTariffRule,
       {t.singleRule5, t.singleRule50},
       "         " + t.singleRule5 + "    " + t.singleRule50 + " "},
      {"empty item gives blanks",
       t.holdingCompany,
       {""},
       "             Holding Company Name: " + std::string(20, ' ')},
      {"item as wide as its field",
       t.stateTariffRow,
       {"NY", std::string(52, 'x')},
       "           NY     " + std::string(52, 'x')},
      {"trailing literal with the last item",
       t.serviceGeneric,
       {"Generic"},
       "            [ Generic Name: Generic" + std::string(17, ' ') + " ]"},
      {"whole text field",
       t.continued,
       {"New York         "},
       "  REPORT ON: New York           (continued)"},
      {"escaped character",
       t.serviceCodeTitle,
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

TEST(FormatUsing, FixedTemplatesHaveTheirColumns) {
  const Templates t = buildTemplates();
  const std::string row = formatUsing(t.productTariffRow, {"P", "T"});
  // 2 blanks, 24 for the product, 2 blanks and 50 for the tariff make 78, with the tariff at
  // offset 2 + 24 + 2 = 28.
  EXPECT_EQ(row.size(), 78u);
  EXPECT_EQ(row.substr(2, 1), "P");
  EXPECT_EQ(row.substr(28, 1), "T");
  EXPECT_EQ(formatUsing(t.companyStatus, {"Acme B", "11/30/26"}).size(), 70u);
  // find gives a zero-based offset, so the probe letter must not occur in the template's text
  // before the field.
  EXPECT_EQ(formatUsing(t.tariffRow, {"T"}).find('T'), 17u);
  EXPECT_EQ(formatUsing(t.tariffRule, {t.dashRule50}), std::string(13, ' ') + t.dashRule50 + " ");
  EXPECT_EQ(formatUsing(t.productName, {"x"}).find('x'), 36u);
  EXPECT_EQ(formatUsing(t.productGeneric, {"G"}).size(), 62u);
  EXPECT_EQ(formatUsing(t.stateReport, {"Ohio"}).find("Ohio"), 37u);
  EXPECT_EQ(formatUsing(t.tariffContinuation, {"T"}).find('T'), 28u);
}

}  // namespace
}  // namespace ona::report
