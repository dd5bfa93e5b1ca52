#include "denials/denial_step.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "platform/fake_platform.h"

namespace quorin {
namespace {

TEST(DebugLogPaths, AreSeparatedAsTheServerListIs) {
  struct Case {
    char separator;
    const char* list;
    std::vector<std::string> paths;
  };
  const Case cases[] = {
      {'\\', "", {}},
      {'\\', R"(C:\Autodesk\debug.log)", {R"(C:\Autodesk\debug.log)"}},
      {'\\', R"( \\lic1\adsk\debug.log ; C:\b.log;;)", {R"(\\lic1\adsk\debug.log)", R"(C:\b.log)"}},
      {'/', "/var/log/lmgrd.log:/srv/b.log", {"/var/log/lmgrd.log", "/srv/b.log"}},
      {'/', R"(\\lic1\adsk\debug.log)", {R"(\\lic1\adsk\debug.log)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    FakePlatform platform(c.separator);
    EXPECT_EQ(DebugLogPaths(platform, c.list), c.paths);
  }
}

}  // namespace
}  // namespace quorin
