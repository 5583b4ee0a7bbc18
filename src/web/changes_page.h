// What the release served changed (data_store.h, ReleaseChanges), for the pages:
//   /changes        the records of `diff` as tables, grouped as its text form is: what
//                   concerns no state first, then each state's, each service's together
//   /changes.csv    byte for byte what `diff --format csv` writes for the same releases
//   /changes.json   byte for byte what `diff --format json` writes
// and the home page's line naming the release and linking its changes.
#pragma once

#include <string>

#include "exports/table.h"
#include "web/data_store.h"

namespace ona::web {

// The main part of /changes.
std::string changesMain(const View& view);

// The bytes of /changes.csv or /changes.json (`format`), with the status: 200; 404 when
// there is no earlier release; 503 when the releases could not be compared; then the
// body is a line of text saying so.
struct ChangesForm {
  int status = 200;
  std::string body;
};
ChangesForm changesForm(const View& view, exports::Format format);

// The home page's paragraph: the release's status date, and a link to its changes with
// their count (or the word that there is no earlier release).
std::string releaseParagraph(const View& view);

}  // namespace ona::web
