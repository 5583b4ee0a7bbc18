// The fixed templates, plain headings and rule strings of the reports, built once at
// start-up. Every backslash in these texts is one character of the template.
#pragma once

#include <string>

#include "format/format_using.h"

namespace ona::format {

inline constexpr char kBoxTopLeft = '\xC9';      // 201
inline constexpr char kBoxHorizontal = '\xCD';   // 205
inline constexpr char kBoxTopRight = '\xBB';     // 187
inline constexpr char kBoxVertical = '\xBA';     // 186
inline constexpr char kBoxBottomLeft = '\xC8';   // 200
inline constexpr char kBoxBottomRight = '\xBC';  // 188
inline constexpr char kSingleLine = '\xC4';      // 196

struct Templates {
  Template holdingCompany;
  Template companyStatus;
  Template stateTariffRule;
  Template productReport;
  Template serviceGeneric;
  Template stateTariffRow;
  Template stateReport;
  Template continued;
  Template productTariffRow;
  Template tariffContinuation;
  Template serviceCodeTitle;
  Template productName;
  Template productGeneric;
  Template tariffRow;
  Template tariffRule;

  std::string stateTariffHeading;
  std::string productTariffHeading;

  std::string doubleRule60;
  std::string singleRule24;
  std::string singleRule50;
  std::string singleRule5;
  std::string dashRule24;
  std::string dashRule50;
  std::string dashRule5;
};

Templates buildTemplates();

}  // namespace ona::format
