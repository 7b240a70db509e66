// vexa-decode: decodes one picture from outside for the editor, in a process
// the system bounds (see platform/ImageDecoder.h).
#include "platform/ImageDecoder.h"

int main(int argc, char** argv) { return platform::DecoderMain(argc, argv); }
