// What the web view's tests share: a data set on disk, the view of it, and a page made
// from that view as the server would send it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "cli/cli_fixtures.h"
#include "platform/files.h"
#include "web/data_store.h"
#include "web/site.h"

namespace ona::testing {

struct WebData {
  explicit WebData(DataSet data) { writeDataSet(dir, data); }

  web::Response get(const std::string& target) {
    return web::respond(*store().current(), "GET", target);
  }
  web::DataStore& store() {
    if (!store_) store_ = std::make_unique<web::DataStore>(platform::systemFiles(), dir.path());
    return *store_;
  }
  // The command line on the same files, with -C.
  CommandRun command(const std::vector<std::string>& args) const {
    return runCommandLine(platform::systemFiles(),
                          std::vector<std::string>{"-C", dir.path().string()} + args);
  }

  TempDir dir;

 private:
  std::unique_ptr<web::DataStore> store_;
};

}  // namespace ona::testing
