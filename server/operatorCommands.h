#pragma once
// The operator's commands: list, top, remove, ban, unban, bans, audit,
// suspects, import, migrate.

#include "config.h"
#include "store/store.h"

#include <iosfwd>

namespace frogrank {

// Runs config.command against the store; returns the process exit code.
// `env` names the operator for the audit ($SUDO_USER, then $USER) unless --by does.
int runOperatorCommand(const Config& config, Store& store, std::istream& in, std::ostream& out, std::ostream& err,
                       const EnvLookup& env);

}  // namespace frogrank
