// Where a report goes, as the user chose it on the output option menu.
#pragma once

namespace ona::program {

enum class OutputChoice { kScreen, kPrinter, kFile };

}  // namespace ona::program
