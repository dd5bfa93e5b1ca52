#include "report/usage_tables.h"

namespace quorin {
namespace {

// Moves records 1..n of `table` to `spare`, each emptied, and leaves the
// placeholder alone in the table. The table keeps its capacity: the next
// report is usually the same size.
template <typename Record>
void MoveToSpare(std::vector<Record>& table, std::vector<Record>& spare) {
  for (size_t i = 1; i < table.size(); ++i) {
    ClearRecord(table[i]);
    spare.push_back(std::move(table[i]));
  }
  table.resize(1);
  ClearRecord(table[0]);
}

}  // namespace

void ClearRecord(ServerRecord& record) {
  for (std::string* field : {&record.HostName, &record.Port, &record.LicenseFile, &record.Spare,
                             &record.StatusError}) {
    field->clear();
  }
  record.MemberStates.clear();
  record.VendorStates.clear();
}

void ClearRecord(FeatureRecord& record) {
  for (std::string* field : {&record.FeatureName, &record.ProductNumber, &record.Description,
                             &record.ServerName, &record.Issued, &record.InUse,
                             &record.Reservations}) {
    field->clear();
  }
  record.Reserved = 0;
}

void ClearRecord(CheckoutRecord& record) {
  for (std::string* field :
       {&record.UserName, &record.UserHost, &record.Display, &record.Version, &record.ServerHost,
        &record.ServerPort, &record.Handle, &record.StartTime, &record.Linger,
        &record.FeatureName, &record.Description, &record.FeatureServer}) {
    field->clear();
  }
}

void SpareCheckouts(UsageTables& tables) { MoveToSpare(tables.Checkouts, tables.SpareCheckouts); }

void ResetUsageTables(UsageTables& tables) {
  tables.ServerCount = 0;
  tables.FeatureCount = 0;
  tables.CheckoutCount = 0;
  MoveToSpare(tables.Servers, tables.SpareServers);
  MoveToSpare(tables.Features, tables.SpareFeatures);
  SpareCheckouts(tables);
}

}  // namespace quorin
