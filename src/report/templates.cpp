/*
 * Fills one Templates value with the formats, headings and rules of the reports and returns it
 * whole. The formats are raw strings because a backslash belongs to their field notation: a field
 * runs from one backslash to the next and is as wide as the blanks between them plus two. Blanks
 * outside the fields set the columns.
 */
#include "report/templates.h"

namespace ona::report {

Templates buildTemplates() {
  Templates t;
  t.holdingCompany = R"(             Holding Company Name: \                  \)";
  t.companyStatus = R"(    Company Name: \                  \        Status Date: \         \)";
  t.stateTariffRule = R"(         \   \    \                                                 \)";
  t.productReport = R"(         REPORT ON PRODUCT: \                      \         (\ \))";
  t.serviceGeneric = R"(            [ Generic Name: \                      \ ])";
  t.stateTariffRow = R"(           \\     \                                                  \)";
  t.stateReport = R"(                    REPORT ON STATE: \                  \)";
  t.continued = "  REPORT ON: &  (continued)";
  t.productTariffRow =
      R"(  \                      \  \                                                \)";
  // The field starts after 28 blanks, where the second field of productTariffRow starts too (2 +
  // 24 + 2), so a continued name stays under its first part; change the two together.
  t.tariffContinuation =
      R"(                            \                                                \)";
  t.serviceCodeTitle = R"(                 Tariff References for ONA Service Code _# \      \)";
  t.productName = R"(                     PRODUCT NAME:  \                      \)";
  t.productGeneric = R"(                   [ Generic Name:  \                      \ ])";
  t.tariffRow = R"(                 \                                                \)";
  t.tariffRule = R"(             \                                                 \)";

  t.stateTariffHeading = "         State    Tariff Name and Section Number";
  t.productTariffHeading = "  Product Name              Tariff Name and Section Number";

  // The count comes before the character; swapped arguments would still compile and give a
  // different string.
  t.doubleRule60 = std::string(60, kBoxHorizontal);
  t.singleRule24 = std::string(24, kSingleLine);
  t.singleRule50 = std::string(50, kSingleLine);
  t.singleRule5 = std::string(5, kSingleLine);
  t.dashRule24 = std::string(24, '-');
  t.dashRule50 = std::string(50, '-');
  t.dashRule5 = std::string(5, '-');
  return t;
}

}  // namespace ona::report
