#include "report/usage_tables.h"

#include <gtest/gtest.h>

namespace quorin {
namespace {

TEST(UsageTables, StartWithTheirPlaceholdersAlone) {
  UsageTables tables;
  EXPECT_EQ(tables.Servers.size(), 1u);
  EXPECT_EQ(tables.Features.size(), 1u);
  EXPECT_EQ(tables.Checkouts.size(), 1u);
  EXPECT_EQ(tables.ServerCount, 0);
  EXPECT_EQ(tables.FeatureCount, 0);
  EXPECT_EQ(tables.CheckoutCount, 0);
}

TEST(UsageTables, ResetEmptiesEveryTableBackToItsPlaceholder) {
  UsageTables tables;
  ASSERT_TRUE(AppendRecord(tables.Servers, tables.ServerCount).ok());
  ASSERT_TRUE(AppendRecord(tables.Features, tables.FeatureCount).ok());
  ASSERT_TRUE(AppendRecord(tables.Checkouts, tables.CheckoutCount).ok());
  tables.Servers[0].HostName = "written into the placeholder";
  tables.CurrentCheckout().UserName = "jsmith";

  ResetUsageTables(tables);

  EXPECT_EQ(tables.ServerCount, 0);
  EXPECT_EQ(tables.FeatureCount, 0);
  EXPECT_EQ(tables.CheckoutCount, 0);
  ASSERT_EQ(tables.Servers.size(), 1u);
  EXPECT_EQ(tables.Servers[0].HostName, "");
  EXPECT_EQ(tables.Features.size(), 1u);
  ASSERT_EQ(tables.Checkouts.size(), 1u);
  EXPECT_EQ(tables.Checkouts[0].UserName, "");
}

TEST(UsageTables, AppendMakesAnEmptyRecordCurrentAndKeepsTheOthers) {
  UsageTables tables;
  ASSERT_TRUE(AppendRecord(tables.Features, tables.FeatureCount).ok());
  tables.CurrentFeature().FeatureName = "first";
  ASSERT_TRUE(AppendRecord(tables.Features, tables.FeatureCount).ok());

  EXPECT_EQ(tables.FeatureCount, 2);
  ASSERT_EQ(tables.Features.size(), 3u);
  EXPECT_EQ(tables.Features[1].FeatureName, "first");
  EXPECT_EQ(&tables.CurrentFeature(), &tables.Features[2]);
  EXPECT_EQ(tables.CurrentFeature().FeatureName, "");
}

TEST(UsageTables, The32768thRecordOfAKindIsRefused) {
  UsageTables tables;
  for (int i = 0; i < kMaxRecords; ++i) {
    ASSERT_TRUE(AppendRecord(tables.Checkouts, tables.CheckoutCount).ok()) << i;
  }
  EXPECT_EQ(tables.CheckoutCount, 32767);

  EXPECT_FALSE(AppendRecord(tables.Checkouts, tables.CheckoutCount).ok());
  EXPECT_EQ(tables.CheckoutCount, 32767);
  EXPECT_EQ(tables.Checkouts.size(), 32768u);
  // The other kinds have their own limits.
  EXPECT_TRUE(AppendRecord(tables.Servers, tables.ServerCount).ok());
}

}  // namespace
}  // namespace quorin
