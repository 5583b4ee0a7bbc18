/*
 * Builds the set of report templates, headings and rules in one call and returns it by value. The
 * layouts are raw strings, so each backslash is a field mark as it stands, and the blanks between
 * a pair set that field's width. Changing the spacing therefore changes both where items are cut
 * and where later columns begin.
 */
#include "format/templates.h"

namespace ona::format {

Templates buildTemplates() {
  Templates t;
  t.holdingCompany = Template(R"(             Holding Company Name: \                  \)");
  t.companyStatus =
      Template(R"(    Company Name: \                  \        Status Date: \         \)");
  t.stateTariffRule =
      Template(R"(         \   \    \                                                 \)");
  t.productReport =
      Template(R"(         REPORT ON PRODUCT: \                      \         (\ \))");
  t.serviceGeneric = Template(R"(            [ Generic Name: \                      \ ])");
  // The adjacent backslashes are a field 2 wide, not an escape. The second field starts after 11 +
  // 2 + 5 = 18 characters, where "Tariff" begins in stateTariffHeading (9 + 5 + 4), so the two
  // must be changed together.
  t.stateTariffRow =
      Template(R"(           \\     \                                                  \)");
  t.stateReport = Template(R"(                    REPORT ON STATE: \                  \)");
  // "&" takes its item uncut, so the length of this line varies with the item.
  t.continued = Template("  REPORT ON: &  (continued)");
  t.productTariffRow =
      Template(R"(  \                      \  \                                                \)");
  t.tariffContinuation =
      Template(R"(                            \                                                \)");
  // "_#" prints a plain "#", the underscore being dropped.
  t.serviceCodeTitle =
      Template(R"(                 Tariff References for ONA Service Code _# \      \)");
  t.productName = Template(R"(                     PRODUCT NAME:  \                      \)");
  t.productGeneric = Template(R"(                   [ Generic Name:  \                      \ ])");
  t.tariffRow = Template(R"(                 \                                                \)");
  t.tariffRule = Template(R"(             \                                                 \)");

  t.stateTariffHeading = "         State    Tariff Name and Section Number";
  t.productTariffHeading = "  Product Name              Tariff Name and Section Number";

  t.doubleRule60 = std::string(60, kBoxHorizontal);
  t.singleRule24 = std::string(24, kSingleLine);
  t.singleRule50 = std::string(50, kSingleLine);
  t.singleRule5 = std::string(5, kSingleLine);
  t.dashRule24 = std::string(24, '-');
  t.dashRule50 = std::string(50, '-');
  t.dashRule5 = std::string(5, '-');
  return t;
}

}  // namespace ona::format
