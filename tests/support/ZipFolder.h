#pragma once

// Packs a folder into a zip archive the way an app package holds its assets.

#include <string>

namespace testsupport {

// Writes every file under folder (recursively, names relative to it, "/"-separated) into a new
// archive at zipPath, deflated or stored. False with a reason in error when writing fails.
bool zipFolder(const std::string& folder, const std::string& zipPath, bool deflate,
               std::string& error);

}  // namespace testsupport
