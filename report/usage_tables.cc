#include "report/usage_tables.h"

namespace quorin {

void ResetUsageTables(UsageTables& tables) {
  tables.ServerCount = 0;
  tables.FeatureCount = 0;
  tables.CheckoutCount = 0;
  tables.Full = false;
  tables.CheckoutsLeftOut = 0;
  // Keep the capacity: the next report is usually the same size.
  tables.Servers.assign(1, ServerRecord());
  tables.Features.assign(1, FeatureRecord());
  tables.Checkouts.assign(1, CheckoutRecord());
  tables.Unreported.clear();
  tables.Queued.clear();
  tables.Texts.Clear();
  tables.SecondTexts.Clear();
}

}  // namespace quorin
