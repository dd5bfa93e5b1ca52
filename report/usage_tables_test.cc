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

// A report's records are reused by the next one: none of the last report's
// fields may show through in a record the next report appends.
TEST(UsageTables, ARecordReusedAfterTheResetHoldsNothingOfTheLastReport) {
  UsageTables tables;
  ASSERT_TRUE(AppendRecord(tables.Servers, tables.SpareServers, tables.ServerCount).ok());
  ASSERT_TRUE(AppendRecord(tables.Features, tables.SpareFeatures, tables.FeatureCount).ok());
  ASSERT_TRUE(AppendRecord(tables.Checkouts, tables.SpareCheckouts, tables.CheckoutCount).ok());
  tables.CurrentServer() = {"HOST1", "27000", "a.lic", "spare", {{"host1", "UP"}}, "down",
                            {{"adskflex", "UP"}}};
  tables.CurrentFeature() = {"F", "12345", "Product", "HOST1", "5", "2", "3 USER x", 3};
  tables.CurrentCheckout() = {"u",    "h",    "d",    "v1",   "srv",  "27000",
                              "101",  "12/5 9:05", "0d1h0m", "F", "Product", "HOST1"};

  ResetUsageTables(tables);
  EXPECT_EQ(tables.SpareCheckouts.size(), 1u);
  ASSERT_TRUE(AppendRecord(tables.Servers, tables.SpareServers, tables.ServerCount).ok());
  ASSERT_TRUE(AppendRecord(tables.Features, tables.SpareFeatures, tables.FeatureCount).ok());
  ASSERT_TRUE(AppendRecord(tables.Checkouts, tables.SpareCheckouts, tables.CheckoutCount).ok());
  EXPECT_TRUE(tables.SpareCheckouts.empty());

  const ServerRecord& s = tables.CurrentServer();
  for (const std::string* field : {&s.HostName, &s.Port, &s.LicenseFile, &s.Spare,
                                   &s.StatusError}) {
    EXPECT_EQ(*field, "");
  }
  EXPECT_TRUE(s.MemberStates.empty());
  EXPECT_TRUE(s.VendorStates.empty());
  const FeatureRecord& f = tables.CurrentFeature();
  for (const std::string* field : {&f.FeatureName, &f.ProductNumber, &f.Description,
                                   &f.ServerName, &f.Issued, &f.InUse, &f.Reservations}) {
    EXPECT_EQ(*field, "");
  }
  EXPECT_EQ(f.Reserved, 0);
  const CheckoutRecord& c = tables.CurrentCheckout();
  for (const std::string* field :
       {&c.UserName, &c.UserHost, &c.Display, &c.Version, &c.ServerHost, &c.ServerPort,
        &c.Handle, &c.StartTime, &c.Linger, &c.FeatureName, &c.Description, &c.FeatureServer}) {
    EXPECT_EQ(*field, "");
  }
}

}  // namespace
}  // namespace quorin
