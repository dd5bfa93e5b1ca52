// Quorin: an unattended monitor of FlexNet licence servers. It has no window
// of its own; start it again with STOP to end it.

#include "app/program.h"
#include "platform/platform.h"

int main() {
  std::unique_ptr<quorin::Platform> platform = quorin::CreatePlatform();
  quorin::Program program(*platform);
  return program.Run();
}
