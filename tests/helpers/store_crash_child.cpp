// Flushes a store in a loop until it is killed; store_test kills it at random moments.
// Usage: store_crash_child <store file>
// Each round sets "Seq" to the round number and every other key from it: "Odd" = Seq is odd,
// "Cell<k>" = Seq * 100 + k for k in 0..31. It goes on from the Seq it loads, writes one byte
// to standard output after its first flush, and stops by itself when its parent goes away.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "engine/services/store.hpp"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <store file>\n", argv[0]);
    return 2;
  }
  const pid_t parent = getppid();
  eng::Store store{std::filesystem::path(argv[1])};
  std::string cell[32];
  for (int k = 0; k < 32; ++k) cell[k] = "Cell" + std::to_string(k);

  bool told = false;
  for (int seq = store.getInt("Seq") + 1; getppid() == parent; ++seq) {
    store.setInt("Seq", seq);
    store.setBool("Odd", seq % 2 != 0);
    for (int k = 0; k < 32; ++k) store.setInt(cell[k], seq * 100 + k);
    if (!store.flush()) return 1;
    if (!told) {
      told = write(STDOUT_FILENO, "r", 1) == 1;
      if (!told) return 1;
    }
  }
  return 0;
}
