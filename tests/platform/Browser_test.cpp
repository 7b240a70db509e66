#include "platform/Browser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace platform;

TEST(Browser, HandsOverOnlyWellFormedAddresses) {
  std::vector<std::string> opened;
  SetWebPageHandler([&](const std::string& a) { opened.push_back(a); });
  struct Case { const char* address; bool ok; };
  const Case cases[] = {
      {"https://example.org/page?a=1", true},
      {"", false},
      {"no scheme at all", false},
      {"http://exa mple.org", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    EXPECT_EQ(OpenWebPage(c.address), c.ok);
  }
  SetWebPageHandler(nullptr);
  EXPECT_EQ(opened, std::vector<std::string>{"https://example.org/page?a=1"});
}
