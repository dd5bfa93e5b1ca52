#ifndef QUORIN_PLATFORM_STATUS_H_
#define QUORIN_PLATFORM_STATUS_H_

#include <string>
#include <utility>

namespace quorin {

// The result of an operation that can fail: OK, or a failure with a message
// that names what went wrong (a path, a value) in words a site administrator
// can act on. Failures are returned, never thrown.
class Status {
 public:
  Status() = default;
  static Status Ok() { return Status(); }
  static Status Error(std::string message) {
    Status s;
    s.ok_ = false;
    s.message_ = std::move(message);
    return s;
  }

  bool ok() const { return ok_; }
  const std::string& message() const { return message_; }

 private:
  bool ok_ = true;
  std::string message_;
};

}  // namespace quorin

#endif  // QUORIN_PLATFORM_STATUS_H_
