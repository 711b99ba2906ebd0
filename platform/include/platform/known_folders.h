// The standard folders that Windows' shell would name, in their XDG form.
// Each answers an absolute path; none creates anything.
#pragma once

#include <filesystem>

namespace lumeno {

// The user's home folder ($HOME, else the password database's entry).
std::filesystem::path homeFolder();
// Application data: $XDG_DATA_HOME, else ~/.local/share.
std::filesystem::path appDataFolder();
// Per-user configuration: $XDG_CONFIG_HOME, else ~/.config.
std::filesystem::path configFolder();
// Documents: XDG_DOCUMENTS_DIR from the environment or from
// $XDG_CONFIG_HOME/user-dirs.dirs, else ~/Documents.
std::filesystem::path documentsFolder();
// Machine-wide settings (the HKLM side of the registry stand-in):
// $LUMENO_MACHINE_DIR, else /var/lib/lumeno.
std::filesystem::path machineFolder();
// Per-user runtime folder for sockets and locks: $XDG_RUNTIME_DIR, else
// /tmp/lumeno-<uid>, created with mode 0700 when missing; empty when that
// folder exists but is not the user's own private folder.
std::filesystem::path runtimeFolder();
// The folder of the running executable, or $LUMENO_PROGRAM_FOLDER when set
// (development trees and tests).
std::filesystem::path programFolder();

}  // namespace lumeno
