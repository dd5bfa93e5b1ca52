/*
 * Tests the life cycle of one report's tables. A fresh or reset UsageTables holds only the
 * placeholder at index 0 of each kind. AppendRecord adds an empty record and advances that table's
 * counter, so the counter stays the index of the current record. MaxRecords caps each kind on its
 * own. Each test builds its own tables, so they need no order.
 */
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
  ASSERT_TRUE(AppendRecord(tables, tables.Servers, tables.ServerCount).ok());
  ASSERT_TRUE(AppendRecord(tables, tables.Features, tables.FeatureCount).ok());
  ASSERT_TRUE(AppendRecord(tables, tables.Checkouts, tables.CheckoutCount).ok());
  // Writing into the placeholder shows that the reset replaces index 0 too, not only the records
  // after it.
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
  ASSERT_TRUE(AppendRecord(tables, tables.Features, tables.FeatureCount).ok());
  tables.CurrentFeature().FeatureName = "first";
  ASSERT_TRUE(AppendRecord(tables, tables.Features, tables.FeatureCount).ok());

  EXPECT_EQ(tables.FeatureCount, 2);
  ASSERT_EQ(tables.Features.size(), 3u);
  EXPECT_EQ(tables.Features[1].FeatureName, "first");
  // With FeatureCount at 2 the table holds indices 0..2. The current record is therefore index 2,
  // and it starts empty.
  EXPECT_EQ(&tables.CurrentFeature(), &tables.Features[2]);
  EXPECT_EQ(tables.CurrentFeature().FeatureName, "");
}

// The counters go well past 16 bits: a site's report of 40,000 checkouts fits.
TEST(UsageTables, TakeAMillionRecordsOfEachKindByDefault) {
  UsageTables tables;
  EXPECT_GE(tables.MaxRecords, 1000000);
  for (int i = 0; i < 40000; ++i) {
    ASSERT_TRUE(AppendRecord(tables, tables.Checkouts, tables.CheckoutCount).ok()) << i;
  }
  EXPECT_EQ(tables.CheckoutCount, 40000);
  // The 40,000 appended checkouts stand at 1..40000, so the last of them is the current one.
  EXPECT_EQ(&tables.CurrentCheckout(), &tables.Checkouts[40000]);
  EXPECT_FALSE(tables.Full);
}

TEST(UsageTables, ARecordPastTheLimitIsRefusedAndMarksTheTablesFull) {
  UsageTables tables;
  tables.MaxRecords = 3;
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(AppendRecord(tables, tables.Checkouts, tables.CheckoutCount).ok()) << i;
  }
  EXPECT_FALSE(tables.Full);

  // The fourth append finds the count of 3 already at MaxRecords of 3. It appends nothing, so the
  // size stays 4: the placeholder plus three records.
  EXPECT_FALSE(AppendRecord(tables, tables.Checkouts, tables.CheckoutCount).ok());
  EXPECT_TRUE(tables.Full);
  EXPECT_EQ(tables.CheckoutCount, 3);
  EXPECT_EQ(tables.Checkouts.size(), 4u);
  // Each kind has a limit of its own.
  EXPECT_TRUE(AppendRecord(tables, tables.Servers, tables.ServerCount).ok());

  // A reset readies the tables for the next report; the limit stays.
  tables.CheckoutsLeftOut = 7;
  ResetUsageTables(tables);
  // The reset clears Full and CheckoutsLeftOut but leaves the limit a test has set.
  EXPECT_FALSE(tables.Full);
  EXPECT_EQ(tables.CheckoutsLeftOut, 0);
  EXPECT_EQ(tables.MaxRecords, 3);
}

}  // namespace
}  // namespace quorin
