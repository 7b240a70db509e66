#include "platform/Browser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace platform;

namespace {

struct Case { const char* address; bool ok; };

// Each address through OpenWebPage with a stand-in for the browser; the
// addresses the browser was handed.
template <size_t N>
std::vector<std::string> Opened(const Case (&cases)[N]) {
  std::vector<std::string> opened;
  SetWebPageHandler([&](const std::string& a) { opened.push_back(a); });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    EXPECT_EQ(OpenWebPage(c.address), c.ok);
  }
  SetWebPageHandler(nullptr);
  return opened;
}

}  // namespace

TEST(Browser, HandsOverOnlyWellFormedAddresses) {
  const Case cases[] = {
      {"https://example.org/page?a=1", true},
      {"", false},
      {"no scheme at all", false},
      {"http://exa mple.org", false},
  };
  EXPECT_EQ(Opened(cases), std::vector<std::string>{"https://example.org/page?a=1"});
}

TEST(Browser, HandsOverOnlyWebPages) {
  // Another scheme would hand a local file or another program to whatever
  // handles it, on the word of an address read from the settings file.
  const Case cases[] = {
      {"http://example.org/", true},
      {"HTTPS://example.org/", true},
      {"file:///home/user/run.desktop", false},
      {"smb://host/share", false},
      {"mailto:someone@example.org", false},
  };
  EXPECT_EQ(Opened(cases), (std::vector<std::string>{"http://example.org/", "HTTPS://example.org/"}));
}
