// The program's context for one command or one page: the data files of the directory
// loaded and checked as at start-up, on a console with no terminal behind it
// (platform/headless_face). Nothing run in it prints or starts a command; the printer
// and the shell are there because the context has them.
#pragma once

#include <filesystem>
#include <optional>

#include "data/detail_file.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/headless_face.h"
#include "platform/platform.h"
#include "platform/system_printer.h"
#include "platform/system_shell.h"
#include "program/catalog.h"
#include "program/program.h"

namespace ona::exports {

class Session {
 public:
  // Loads the data; a file that is missing, unreadable or empty, or that fails the
  // start-up format check, throws Failure (status 2) with one line saying which and why
  // (data::oneLine). `use`: what the catalog is loaded for (program::CatalogUse).
  Session(platform::Files& files, const std::filesystem::path& directory,
          program::CatalogUse use = program::CatalogUse::kEverything);
  // A session of its own on data loaded before: `loaded`'s catalog shared, never copied,
  // with a console and a report state of its own. The files are read through `files`
  // from here on.
  Session(platform::Files& files, const std::filesystem::path& directory,
          const program::Program& loaded);
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  program::Program& program() { return *program_; }
  const program::Program& program() const { return *program_; }

 private:
  platform::HeadlessFace face_;
  platform::Console console_{face_};
  platform::SystemPrinter printer_;
  platform::SystemShell shell_;
  platform::Platform platform_;
  std::optional<program::Program> program_;
};

// DETAIL.TR opened for a pass; throws Failure (status 2) with the file's error when it
// cannot be opened.
data::DetailFile openDetailFile(program::Program& program);

}  // namespace ona::exports
