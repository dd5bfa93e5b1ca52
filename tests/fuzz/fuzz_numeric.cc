// Fuzzes NumericValue and the rounding behind every number of the program.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "text/text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  double value = quorin::NumericValue(text);
  quorin::RoundToInt32(value * 1000);
  quorin::RoundToInt16(value);
  return 0;
}
