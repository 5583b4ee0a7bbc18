// The services of MASTER.SVC as `find` and `list services` give them: the search by
// words, and the table in the columns of the interactive service code list.
#pragma once

#include <string>
#include <vector>

#include "data/reference_data.h"
#include "exports/table.h"

namespace ona::exports {

// The services whose code, generic name or product name hold every word, in file order.
// The words are typed text (code page 437, upper-cased, exports::typedCode); the fields
// are upper-cased the same way before they are compared. No word: every service.
std::vector<data::ServiceEntry> matchingServices(const data::ReferenceData& data,
                                                 const std::vector<std::string>& words);

// Code, generic name, classification, national or regional flag, product name.
Table servicesTable(const std::vector<data::ServiceEntry>& services);

}  // namespace ona::exports
