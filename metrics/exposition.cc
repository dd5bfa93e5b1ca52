#include "metrics/exposition.h"

#include <charconv>
#include <cmath>
#include <cstdint>

namespace quorin {
namespace {

// Windows-1252's bytes 0x80 to 0x9F; the rest of its upper half is Latin-1.
// The five bytes it leaves undefined stand for the C1 controls, as Windows
// converts them.
constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// The range of a sequence's second byte after its lead byte, and the
// sequence's length; a length of 0 marks a byte that leads no sequence.
struct LeadByte {
  size_t length;
  unsigned char low;
  unsigned char high;
};

LeadByte Lead(unsigned char c) {
  if (c >= 0xC2 && c <= 0xDF) return {2, 0x80, 0xBF};
  if (c == 0xE0) return {3, 0xA0, 0xBF};              // no overlong forms
  if (c == 0xED) return {3, 0x80, 0x9F};              // no surrogates
  if (c >= 0xE1 && c <= 0xEF) return {3, 0x80, 0xBF};
  if (c == 0xF0) return {4, 0x90, 0xBF};
  if (c >= 0xF1 && c <= 0xF3) return {4, 0x80, 0xBF};
  if (c == 0xF4) return {4, 0x80, 0x8F};              // nothing past U+10FFFF
  return {0, 0, 0};
}

// Length of the well-formed UTF-8 sequence at `i` (1 for ASCII), or 0.
size_t SequenceAt(std::string_view text, size_t i) {
  const unsigned char c = static_cast<unsigned char>(text[i]);
  if (c < 0x80) return 1;
  const LeadByte lead = Lead(c);
  if (lead.length == 0 || i + lead.length > text.size()) return 0;
  const unsigned char second = static_cast<unsigned char>(text[i + 1]);
  if (second < lead.low || second > lead.high) return 0;
  for (size_t k = 2; k < lead.length; ++k) {
    if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return 0;
  }
  return lead.length;
}

bool IsUtf8(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    const size_t length = SequenceAt(text, i);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

void AppendUtf8(char32_t code, std::string& out) {
  if (code < 0x800) {
    out += static_cast<char>(0xC0 | code >> 6);
  } else {
    out += static_cast<char>(0xE0 | code >> 12);
    out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
  }
  out += static_cast<char>(0x80 | (code & 0x3F));
}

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

void AppendFromWindows1252(std::string_view value, std::string& out) {
  for (char c : value) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      AppendEscapedByte(c, out);
    } else {
      AppendUtf8(byte < 0xA0 ? kWindows1252High[byte - 0x80] : byte, out);
    }
  }
}

}  // namespace

void AppendGaugeHead(std::string_view name, std::string_view help, std::string& out) {
  out.append("# HELP ").append(name).append(" ").append(help).append("\n");
  out.append("# TYPE ").append(name).append(" gauge\n");
}

void AppendLabelValue(std::string_view value, std::string& out) {
  out += '"';
  if (IsPlain(value)) {
    out.append(value);
  } else if (IsUtf8(value)) {
    for (char c : value) AppendEscapedByte(c, out);
  } else {
    AppendFromWindows1252(value, out);
  }
  out += '"';
}

void AppendSampleValue(double value, std::string& out) {
  char buffer[32];
  std::to_chars_result result;
  if (std::trunc(value) == value && std::fabs(value) < 1e15) {
    result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<int64_t>(value));
  } else {
    result = std::to_chars(buffer, buffer + sizeof buffer, value);
  }
  out.append(buffer, result.ptr);
}

void AppendLabels(std::initializer_list<Label> labels, std::string& out) {
  out += '{';
  for (const Label& label : labels) {
    if (out.back() != '{') out += ',';
    out.append(label.first).append("=");
    AppendLabelValue(label.second, out);
  }
  out += '}';
}

void GaugeFamily::Add(std::initializer_list<Label> labels, double value) {
  labels_.clear();
  AppendLabels(labels, labels_);
  const auto [found, added] = values_.try_emplace(labels_, value);
  if (added) {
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
