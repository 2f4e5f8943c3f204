#pragma once
// Runs a check in a child process whose address space is bounded, for tests of what bad input
// costs: a fault that would take gigabytes fails the child's allocations instead of the
// machine's memory, and the child's peak memory is measured.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace sdltest {

// Counts the failed checks of a child and says each on standard error.
class ChildChecks {
 public:
  void operator()(bool ok, const std::string& what) {
    if (!ok) std::fprintf(stderr, "child: %s\n", what.c_str());
    failures_ += !ok;
  }
  int failures() const { return failures_; }

 private:
  int failures_ = 0;
};

// How a bounded child ended.
struct ChildRun {
  bool passed = false;  // exited 0: every check held
  int status = 0;       // as waitpid gives it
  long peakKb = 0;      // the child's peak resident memory
  long parentKb = 0;    // the parent's peak resident memory before the child started
};

// Runs body(checks) in a child with 1 GiB of address space (left unbounded under the
// sanitizers, whose shadow memory needs more) and waits for it.
template <class Body>
ChildRun runBoundedChild(Body body) {
  ChildRun run;
  rusage self{};
  getrusage(RUSAGE_SELF, &self);
  run.parentKb = self.ru_maxrss;
  const pid_t child = fork();
  if (child < 0) return run;
  if (child == 0) {
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    const rlimit bound{rlim_t{1} << 30, rlim_t{1} << 30};
    setrlimit(RLIMIT_AS, &bound);
#endif
    ChildChecks checks;
    body(checks);
    std::fflush(nullptr);
    _exit(checks.failures() == 0 ? 0 : 1);
  }
  rusage usage{};
  if (wait4(child, &run.status, 0, &usage) != child) return run;
  run.passed = WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0;
  run.peakKb = usage.ru_maxrss;
  return run;
}

}  // namespace sdltest
