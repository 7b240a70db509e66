// Web pages opened in the default browser. Only the address is handed over:
// no command line, verb or folder of ours takes part.
#pragma once

#include <functional>
#include <string>

namespace platform {

// False for an empty or malformed address, or when no browser takes it.
bool OpenWebPage(const std::string& address);

// Tests stand in for the browser: while set, the handler receives each address.
using WebPageHandler = std::function<void(const std::string& address)>;
void SetWebPageHandler(WebPageHandler handler);

}  // namespace platform
