#include "html/usage_log.h"

#include "text/calendar.h"
#include "text/text.h"

namespace quorin {
namespace {

constexpr char kPlaceholder[] = "***";

constexpr char kHeaderLine[] =
    "Time\tName\tHost\tDisp\tVers\tServ\tPort\tHand\tStrt\tLing\tFeat\tDesc\r\n";

// Appends the snapshot to `out` with the time of day put in place of the
// placeholder that opens each line. A "***" inside a field is data and stays.
void AppendStamped(const std::string& log_text, const std::string& clock, std::string& out) {
  out.reserve(out.size() + log_text.size() + log_text.size() / 8);
  size_t start = 0;
  while (start < log_text.size()) {
    size_t end = log_text.find("\r\n", start);
    end = end == std::string::npos ? log_text.size() : end + 2;
    std::string_view line(log_text.data() + start, end - start);
    if (line.substr(0, 3) == kPlaceholder) {
      out += clock;
      out += '\t';
      line.remove_prefix(3);
    }
    out += line;
    start = end;
  }
}

bool ShouldWrite(const Config& config, const UsageLog& log) {
  return config.Logging > 0 && !config.LogFile.empty() && log.LogText != log.LastLogText;
}

}  // namespace

std::string LogLine(const CheckoutRecord& checkout) {
  std::string line;
  AppendLogLine(checkout, line);
  return line;
}

void AppendLogLine(const CheckoutRecord& checkout, std::string& log_text) {
  log_text += kPlaceholder;
  for (const std::string* field :
       {&checkout.UserName, &checkout.UserHost, &checkout.Display, &checkout.Version,
        &checkout.ServerHost, &checkout.ServerPort, &checkout.Handle, &checkout.StartTime,
        &checkout.Linger, &checkout.FeatureName}) {
    log_text += *field;
    log_text += '\t';
  }
  log_text += checkout.Description;
  log_text += kCrLf;
}

Status WriteUsageLog(Platform& platform, const Config& config, UsageLog& log) {
  if (!ShouldWrite(config, log)) return Status::Ok();
  std::string text = platform.FileExists(config.LogFile) ? std::string() : kHeaderLine;
  AppendStamped(log.LogText, FormatClock(platform.Now()), text);
  if (!text.empty()) {
    Status status = platform.AppendFile(config.LogFile, text);
    if (!status.ok()) return status;
  }
  // The snapshot moves over instead of being copied; LogText keeps the
  // old buffer for the next run to fill.
  log.LastLogText.swap(log.LogText);
  log.LogText.clear();
  return Status::Ok();
}

}  // namespace quorin
