// A folder of files that must not outlive the program, whichever way it
// ends: besides the ordinary shutdown, a SIGTERM, SIGINT or SIGHUP (a logout,
// a closed terminal, a kill) and a lost display connection, after which the
// toolkit ends the program through exit(), or a SIGPIPE from writing to it. The signal handler uses only
// calls that are safe in a handler, on a path and an open descriptor taken
// beforehand, then lets the signal end the program as it would have.
#pragma once

#include <string>

namespace platform {

// Watches one folder at a time, a later call replacing the earlier one.
// folderFd is an open descriptor of the folder, kept open by the caller
// until ForgetFolderAtExit. The folder is expected to hold plain files only.
void RemoveFolderAtExit(const std::string& path, int folderFd);
// Stops watching the folder of that descriptor, when it is the one watched.
void ForgetFolderAtExit(int folderFd);

}  // namespace platform
