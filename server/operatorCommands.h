#pragma once
// The operator's commands: list, top, remove, ban, unban, bans, import, migrate.

#include "config.h"
#include "store/store.h"

#include <iosfwd>

namespace frogrank {

// Runs config.command against the store; returns the process exit code.
int runOperatorCommand(const Config& config, Store& store, std::istream& in, std::ostream& out, std::ostream& err);

}  // namespace frogrank
