// The decoder program, vexa-decode, built beside the editor: every picture
// from outside (an import, a thumbnail, the pictures inside a metafile) is
// decoded in a fresh run of it (RunProgram), which the system stops at the
// read's deadline and whose address space it caps at kMaxImportBytes beyond
// the program's own. The editor hands it the file as an open descriptor, and
// it hands back the decoded picture: a header, then straight-alpha ARGB32
// pixels, or a metafile's sealed drawing, which a later run draws.
#pragma once

#include <string>

namespace platform {

// Where the decoder program is: beside the running program, or for a test
// binary in the build's app folder; empty when it is in neither place.
const std::string& DecoderProgram();

// The decoder program's whole work, its arguments as main has them.
int DecoderMain(int argc, char** argv);

}  // namespace platform
