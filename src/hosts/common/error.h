// How the hosts report a failure. A function that can fail returns an
// Error: empty when all went well, otherwise the one sentence the person is
// told ("cannot write a.png: no space left on device"). What the function
// makes comes back through its other parameters. The type is [[nodiscard]],
// so a failure is never dropped without a word; `if (Error e = F())` reads
// as what it does.
#pragma once

#include <string>
#include <utility>

namespace hosts {

class [[nodiscard]] Error {
 public:
  Error() = default;  // all went well
  // A failure; the message is never empty.
  explicit Error(std::string message) : message_(std::move(message)) {}

  // True when something failed.
  explicit operator bool() const { return !message_.empty(); }
  const std::string& Message() const { return message_; }

 private:
  std::string message_;
};

}  // namespace hosts
