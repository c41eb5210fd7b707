// The body of a parallel loop over 100 indices of which 13, 40 and 77 throw, for the tests that a
// loop passes on the lowest index's exception: on several threads index 13 waits until index 40
// has thrown, so that the first exception in time is not the one expected.
#ifndef STRUCTNUM_TESTS_THROWING_LOOP_HPP
#define STRUCTNUM_TESTS_THROWING_LOOP_HPP

#include <atomic>
#include <chrono>
#include <cstddef>
#include <thread>
#include <vector>

namespace structnum::testing {

class ThrowingLoop {
 public:
  static constexpr std::size_t kIndices = 100;
  struct Failure {
    std::size_t index;
  };

  // Index i of the loop; `severalThreads`: whether index 40 can run while index 13 waits.
  void run(std::size_t i, bool severalThreads) {
    ++runs[i];
    if (i == 13 && severalThreads) {
      // Bounded, in case the system gave no second thread.
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
      while (!fortyThrown_.load() && std::chrono::steady_clock::now() < until) {
        std::this_thread::yield();
      }
    }
    if (i == 13 || i == 40 || i == 77) {
      if (i == 40) fortyThrown_.store(true);
      throw Failure{i};
    }
  }

  std::vector<std::atomic<int>> runs = std::vector<std::atomic<int>>(kIndices);  // per index

 private:
  std::atomic<bool> fortyThrown_{false};
};

}  // namespace structnum::testing

#endif  // STRUCTNUM_TESTS_THROWING_LOOP_HPP
