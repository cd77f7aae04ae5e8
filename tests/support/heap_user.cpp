// A program that takes memory from the heap while main runs, after a read
// of its "input.txt" on the host's own calls: the test of the call probe
// runs it to see that the probe notes such an allocation, on every host.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

int main() {
  const int input = open("input.txt", O_RDONLY);
  char buffer[16];
  const bool gotInput = input >= 0 && ::read(input, buffer, sizeof buffer) >= 0;
  if (input >= 0) close(input);
  // Through a volatile pointer, so that the compiler keeps the allocation.
  void* volatile block = std::malloc(64);
  const bool allocated = block != nullptr;
  std::free(block);
  return gotInput && allocated ? 0 : 1;
}
