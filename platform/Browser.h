// Web pages opened in the default browser. Only the address is handed over:
// no command line, verb or folder of ours takes part, and only http and https
// addresses go, so that no other handler is started on an address's word.
#pragma once

#include <functional>
#include <string>

namespace platform {

// False for an empty or malformed address, one that is not http or https, or
// when no browser takes it.
bool OpenWebPage(const std::string& address);

// Tests stand in for the browser: while set, the handler receives each address.
using WebPageHandler = std::function<void(const std::string& address)>;
void SetWebPageHandler(WebPageHandler handler);

}  // namespace platform
