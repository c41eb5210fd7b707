// A program that ends with thread pools alive: the process's own (left waiting after its loops)
// and a static one of the caller's, ended by its destructor during exit. Run by ctest with a time
// limit: a pool that joined or destroyed what a thread still used at exit would hang or crash it.
// "exit" ends by std::exit from main, anything else by returning from main.
#include <atomic>
#include <cstdlib>
#include <cstring>

#include "structnum/parallel.hpp"

namespace {

structnum::ThreadPool gPool(3);

}  // namespace

int main(int argc, char** argv) {
  std::atomic<long> sum{0};
  structnum::parallelFor(1000, 4, [&](std::size_t i) { sum += static_cast<long>(i); });
  structnum::parallelFor(gPool, 1000, 3, [&](std::size_t i) { sum += static_cast<long>(i); });
  // A loop of the process's own pool that is still being left by its helpers as main ends.
  structnum::parallelFor(8, 8, [&](std::size_t i) { sum += static_cast<long>(i); });
  const int status = sum.load() == 2 * 499500 + 28 ? 0 : 1;
  if (argc > 1 && std::strcmp(argv[1], "exit") == 0) std::exit(status);
  return status;
}
