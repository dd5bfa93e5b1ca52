/*
 * Drives HostNameFromIp against a FakePlatform whose resolver map is set in the fixture, checking
 * the returned text for each outcome and that the sockets library is started and stopped in pairs.
 * The fixture also maps the all-ones address to a name, so an invalid address that reached the
 * lookup would give that name instead of the E2 result.
 */
#include "net/ip_resolve.h"

#include <cstdint>
#include <string>

#include "gtest/gtest.h"
#include "platform/fake_platform.h"

namespace quorin {
namespace {

// 10.0.0.7 and 255.255.255.255 in network byte order.
constexpr uint32_t kAddress7 = 10u | 7u << 24;
constexpr uint32_t kAllOnes = 0xFFFFFFFFu;

class HostNameFromIpTest : public ::testing::Test {
 protected:
  HostNameFromIpTest() {
    platform.reverse[kAddress7] = "ws7.design.example.local";
    // An empty name is returned as it is, not turned into E1.
    platform.reverse[10u | 9u << 24] = "";  // a resolver answer with no name
    // If an invalid address ever reached the lookup, this would answer.
    platform.reverse[kAllOnes] = "broadcast.example.local";
  }
  FakePlatform platform;
};

TEST_F(HostNameFromIpTest, GivesTheNameOrTheFailingStepWithTheInput) {
  // The E2 cases cover the all-ones address, text that is not dotted decimal, and the empty
  // string, which leaves only the prefix.
  struct Case {
    const char* host;
    const char* expected;
  } cases[] = {
      {"10.0.0.7", "ws7.design.example.local"},  // the full name, not its first label
      {"10.0.0.8", "E1: 10.0.0.8"},
      {"10.0.0.9", ""},
      {"255.255.255.255", "E2: 255.255.255.255"},
      {"----", "E2: ----"},
      {"***", "E2: ***"},
      {"", "E2: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.host);
    EXPECT_EQ(HostNameFromIp(platform, c.host), c.expected);
  }
}

TEST_F(HostNameFromIpTest, EveryStartIsMatchedByOneStop) {
  // Four lookups start and stop once each, including the E2 one whose address never reaches the
  // resolver.
  for (const char* host : {"10.0.0.7", "10.0.0.8", "10.0.0.9", "----"}) {
    HostNameFromIp(platform, host);
  }
  EXPECT_EQ(platform.sockets_started, 4);
  EXPECT_EQ(platform.sockets_stopped, 4);
}

TEST_F(HostNameFromIpTest, SocketsThatWillNotStartGiveE3AndAreNotReleased) {
  platform.sockets_fail = true;
  EXPECT_EQ(HostNameFromIp(platform, "10.0.0.7"), "E3: 10.0.0.7");
  EXPECT_EQ(HostNameFromIp(platform, "----"), "E3: ----");
  EXPECT_EQ(platform.sockets_started, 0);
  EXPECT_EQ(platform.sockets_stopped, 0);
}

}  // namespace
}  // namespace quorin
