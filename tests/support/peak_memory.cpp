/*
 * Forks a child to run the body, so that the measured peak belongs to that process alone, and
 * passes the growth back to the parent through a pipe.
 */
#include "tests/support/peak_memory.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

namespace vorlendaze::testing {

std::int64_t PeakGrowthBytes(const std::function<void()>& body) {
  int ends[2];
  if (::pipe(ends) != 0) return -1;
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(ends[0]);
    // The child starts with the parent's high-water mark; what it holds now is the baseline.
    long pages = 0, resident = 0;
    if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
      if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
      std::fclose(statm);
    }
    const std::int64_t before = std::int64_t(resident) * ::sysconf(_SC_PAGESIZE);
    body();
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    // Linux gives ru_maxrss in kibibytes, while the baseline is in bytes.
    const std::int64_t growth = std::int64_t(usage.ru_maxrss) * 1024 - before;
    [[maybe_unused]] auto written = ::write(ends[1], &growth, sizeof growth);
    ::_exit(0);
  }
  ::close(ends[1]);
  std::int64_t growth = -1;
  // If the child dies before writing, the read meets end of file and the result is -1. This needs
  // the parent's own write end closed first, or the read would wait forever.
  if (::read(ends[0], &growth, sizeof growth) != sizeof growth) growth = -1;
  ::close(ends[0]);
  ::waitpid(child, nullptr, 0);
  return growth;
}

}  // namespace vorlendaze::testing
