#include "html/usage_log.h"

#include "text/calendar.h"
#include "text/text.h"

namespace quorin {
namespace {

constexpr char kPlaceholder[] = "***";

constexpr char kHeaderLine[] =
    "Time\tName\tHost\tDisp\tVers\tServ\tPort\tHand\tStrt\tLing\tFeat\tDesc\r\n";

// The snapshot with the time of day put in place of the placeholder that
// opens each line. A "***" inside a field is data and stays.
std::string Stamped(const std::string& log_text, const std::string& clock) {
  std::string out;
  out.reserve(log_text.size() + log_text.size() / 8);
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
  return out;
}

bool ShouldWrite(const Config& config, const UsageLog& log) {
  return config.Logging > 0 && !config.LogFile.empty() && log.LogText != log.LastLogText;
}

}  // namespace

std::string LogLine(const CheckoutRecord& checkout) {
  std::string line = kPlaceholder;
  for (const std::string* field :
       {&checkout.UserName, &checkout.UserHost, &checkout.Display, &checkout.Version,
        &checkout.ServerHost, &checkout.ServerPort, &checkout.Handle, &checkout.StartTime,
        &checkout.Linger, &checkout.FeatureName}) {
    line += *field;
    line += '\t';
  }
  return line + checkout.Description + kCrLf;
}

Status WriteUsageLog(Platform& platform, const Config& config, UsageLog& log) {
  if (!ShouldWrite(config, log)) return Status::Ok();
  std::string text = platform.FileExists(config.LogFile) ? std::string() : kHeaderLine;
  text += Stamped(log.LogText, FormatClock(platform.Now()));
  if (!text.empty()) {
    Status status = platform.AppendFile(config.LogFile, text);
    if (!status.ok()) return status;
  }
  log.LastLogText = log.LogText;
  log.LogText.clear();
  return Status::Ok();
}

}  // namespace quorin
