#pragma once

// The operator's command for the application record:
//   show
//   set-option NAME VALUE          (VALUE as JSON when it parses, e.g. 2 or [1,4]; else text)
//   remove-option NAME
//   add-message --title T --text M [--image NAME] [--button 1|2|3] [--url URL]
//               [--store N] [--external] [--hidden] [--id N]
//   remove-message ID
//   set-maintenance on|off
//   set-release STORETYPE VERSION  (VERSION a decimal number such as 1.3)
//   edit-message ID --title T --text M [the other add-message options]
//   set-coins UID COINS --reason WHY
//   set-password                   (the console's operator password, read from standard input)
//   audit [COUNT]                  (the newest entries of the audit log)
//   backup FILE, restore FILE      (run by runBackupCommand in Backup.h, without this storage)
// Every change takes an optional --reason WHY and is written to the audit log. Every edit of
// the application record raises its version so that the game takes the new record.

#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "server/core/Storage.h"

namespace server {

// Runs one admin command (args start with the command's name). Returns the process exit code:
// 0 done, 1 refused or failed, 2 usage error. set-password reads from `in` (standard input when
// null), without echo on a terminal.
int runAdminCommand(Storage& storage, int defaultStoreType, const std::vector<std::string>& args,
                    std::ostream& out, std::ostream& err, std::istream* in = nullptr);

// The usage text of the admin command.
const char* adminUsage();

}  // namespace server
