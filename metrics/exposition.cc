/*
 * Writes pieces of the Prometheus text format: HELP and TYPE heads, escaped and UTF-8 converted
 * label sets, and sample values. GaugeFamily turns each label set into a string key and merges
 * repeats by adding or by keeping the highest. It keeps pointers to map nodes in first-arrival
 * order, which AppendTo follows.
 */
#include "metrics/exposition.h"

#include <charconv>
#include <cmath>
#include <cstdint>

namespace quorin {
namespace {

void AppendEscapedByte(char c, std::string& out) {
  if (c == '\\') {
    out += "\\\\";
  } else if (c == '"') {
    out += "\\\"";
  } else if (c == '\n') {
    out += "\\n";
  } else {
    out += c;
  }
}

// Nearly every name is plain ASCII with nothing to escape: it goes in whole.
bool IsPlain(std::string_view value) {
  for (char c : value) {
    if (c == '\\' || c == '"' || c == '\n' || static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

bool IsAscii(std::string_view value) {
  for (char c : value) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

}  // namespace

void AppendGaugeHead(std::string_view name, std::string_view help, std::string& out) {
  out.append("# HELP ").append(name).append(" ").append(help).append("\n");
  out.append("# TYPE ").append(name).append(" gauge\n");
}

void AppendCounterHead(std::string_view name, std::string_view help, std::string& out) {
  out.append("# HELP ").append(name).append(" ").append(help).append("\n");
  out.append("# TYPE ").append(name).append(" counter\n");
}

void AppendLabelValue(std::string_view value, const ToUtf8& to_utf8, std::string& out) {
  out += '"';
  // Values without a byte to escape or convert are copied whole. ASCII values are escaped byte by
  // byte. Only a value with a byte at 0x80 or above calls to_utf8, and its output is escaped
  // afterwards, since a conversion can emit a backslash.
  if (IsPlain(value)) {
    out.append(value);
  } else if (IsAscii(value)) {
    for (char c : value) AppendEscapedByte(c, out);
  } else {
    for (char c : to_utf8(value)) AppendEscapedByte(c, out);
  }
  out += '"';
}

void AppendSampleValue(double value, std::string& out) {
  char buffer[32];
  std::to_chars_result result;
  // A whole value below 1e15 in magnitude goes through int64_t, so 1778581800 prints as digits.
  // 1e20 fails the bound and takes the shortest double form, "1e+20".
  if (std::trunc(value) == value && std::fabs(value) < 1e15) {
    result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<int64_t>(value));
  } else {
    result = std::to_chars(buffer, buffer + sizeof buffer, value);
  }
  out.append(buffer, result.ptr);
}

void AppendLabels(std::initializer_list<Label> labels, const ToUtf8& to_utf8, std::string& out) {
  out += '{';
  for (const Label& label : labels) {
    // A comma goes only between labels: right after the opening brace the last byte is '{'.
    if (out.back() != '{') out += ',';
    out.append(label.first).append("=");
    AppendLabelValue(label.second, to_utf8, out);
  }
  out += '}';
}

void GaugeFamily::Add(std::initializer_list<Label> labels, double value) {
  labels_.clear();
  AppendLabels(labels, to_utf8_, labels_);
  // labels_ is reused as scratch for each key. The map makes its own copy only when the key is
  // new.
  const auto [found, added] = values_.try_emplace(labels_, value);
  if (added) {
    // unordered_map nodes stay put when the map rehashes, so this pointer remains valid as more
    // samples come.
    order_.push_back(&*found);
  } else if (repeats_ == Repeats::kAdd) {
    found->second += value;
  } else if (value > found->second) {
    found->second = value;
  }
}

void GaugeFamily::AppendTo(std::string_view name, std::string_view help,
                           std::string& out) const {
  AppendGaugeHead(name, help, out);
  for (const Samples::value_type* sample : order_) {
    out.append(name).append(sample->first).append(" ");
    AppendSampleValue(sample->second, out);
    out += '\n';
  }
}

}  // namespace quorin
