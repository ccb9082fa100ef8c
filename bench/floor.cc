// The floor for converting a spectrum: read the file in 1 MiB blocks, parse every number after
// the two header lines with std::from_chars, and add each pair's squared amplitude to the
// one-third-octave bin of its frequency; store nothing. Usage: kelmor_floor FILE
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const int fd = ::open(argv[1], O_RDONLY);
  if (fd < 0) return 1;
  std::vector<char> buffer(std::size_t{1} << 20);
  std::size_t kept = 0;
  int headerLines = 2;
  long count = 0;
  // 44 one-third-octave bins from 1 Hz, edges a factor 2^(1/6) either side of 2^(k/3).
  std::array<double, 45> edges{};
  for (std::size_t k = 0; k < edges.size(); ++k)
    edges[k] = std::pow(2.0, (static_cast<double>(k) - 0.5) / 3.0);
  std::array<double, 46> bins{};
  double frequency = 0;
  for (;;) {
    const ssize_t got = ::read(fd, buffer.data() + kept, buffer.size() - kept);
    if (got < 0) return 1;
    const bool last = got == 0;
    const char* p = buffer.data();
    const char* end = p + kept + static_cast<std::size_t>(got);
    while (headerLines > 0 && p != end) {
      if (*p++ == '\n') --headerLines;
    }
    for (;;) {
      while (p != end && (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n'))
        ++p;
      if (p == end) break;
      double value = 0;
      const auto [next, ec] = std::from_chars(p, end, value);
      // "1.5e" at the end of a block may be "1.5e-3": leave it for the next block.
      if (!last && end - next < 3) break;
      if (ec != std::errc()) return 1;
      if (count % 2 == 0) {
        frequency = value;
      } else {
        const auto bin = std::upper_bound(edges.begin(), edges.end(), frequency) - edges.begin();
        bins[static_cast<std::size_t>(bin)] += value * value;
      }
      ++count;
      p = next;
    }
    kept = static_cast<std::size_t>(end - p);
    std::memmove(buffer.data(), p, kept);
    if (last) break;
  }
  double sum = 0;
  for (const double bin : bins)
    sum += bin;
  std::printf("%ld numbers, sum of squares %g\n", count, sum);
  return 0;
}
