#ifndef QUORIN_METRICS_EXPOSITION_H_
#define QUORIN_METRICS_EXPOSITION_H_

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace quorin {

// Pieces of the Prometheus text exposition format, appended to one text.
// Lines end in a lone LF: a reader of the format takes a CR as part of the
// line.

// "# HELP name help" and "# TYPE name gauge", each with its LF.
void AppendGaugeHead(std::string_view name, std::string_view help, std::string& out);

// "# HELP name help" and "# TYPE name counter", each with its LF.
void AppendCounterHead(std::string_view name, std::string_view help, std::string& out);

// Turns a name of the report, in the code page the utility wrote it in,
// into UTF-8: Platform::ReportTextToUtf8 for the running program (the
// system's ANSI code page on Windows; on POSIX valid UTF-8 as it is and
// anything else as Windows-1252).
using ToUtf8 = std::function<std::string(std::string_view)>;

// A label value between double quotes, with backslash, double quote and line
// feed escaped. The format wants UTF-8: a value with a byte beyond ASCII is
// converted by `to_utf8`.
void AppendLabelValue(std::string_view value, const ToUtf8& to_utf8, std::string& out);

// A sample value: a whole number in plain digits, any other number in the
// shortest form that reads back the same.
void AppendSampleValue(double value, std::string& out);

// One label: its name and value.
using Label = std::pair<std::string_view, std::string_view>;

// `{name="value",...}`, each value as AppendLabelValue writes it.
void AppendLabels(std::initializer_list<Label> labels, const ToUtf8& to_utf8, std::string& out);

// The samples of one gauge, one per set of labels, in the order their
// labels first came. A set of labels that comes again is not a second
// sample (the format forbids that): its value joins the first one's.
class GaugeFamily {
 public:
  enum class Repeats { kAdd, kHighest };
  // `to_utf8` converts the label values (see AppendLabelValue) and must
  // outlive the family. `expected`: about how many samples will come, so
  // that room is made once.
  GaugeFamily(Repeats repeats, const ToUtf8& to_utf8, size_t expected = 0)
      : repeats_(repeats), to_utf8_(to_utf8) {
    values_.reserve(expected);
    order_.reserve(expected);
  }

  // Adds a sample of `labels` (as AppendLabels writes them) and `value`.
  void Add(std::initializer_list<Label> labels, double value);

  // The head and every sample line of the gauge `name`.
  void AppendTo(std::string_view name, std::string_view help, std::string& out) const;

 private:
  using Samples = std::unordered_map<std::string, double>;
  Repeats repeats_;
  const ToUtf8& to_utf8_;
  Samples values_;
  std::vector<const Samples::value_type*> order_;  // nodes of values_ stay put
  std::string labels_;                             // kept to build each key in
};

}  // namespace quorin

#endif  // QUORIN_METRICS_EXPOSITION_H_
