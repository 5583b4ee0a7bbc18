#include "text/line_scanner.h"

#include <atomic>
#include <bit>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace ona::text {
namespace {

// The plain kernel: each block 8 bytes at a time, in C++ that any processor runs.
struct PlainWords {
  static constexpr std::uint64_t kLow7 = 0x7f7f7f7f7f7f7f7fULL;

  // The 8 bytes at `p`, the first byte lowest.
  static std::uint64_t load(const char* p) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
    return word;
  }
  // The top bit of each byte of `word` that equals `byte`: set exactly where the byte
  // xor `byte` is 0, as no carry crosses a byte.
  static std::uint64_t equal(std::uint64_t word, char byte) {
    const std::uint64_t x = word ^ (0x0101010101010101ULL * static_cast<unsigned char>(byte));
    return ~(((x & kLow7) + kLow7) | x | kLow7);
  }
  // Those 8 top bits in the lowest byte, the first byte's lowest: the partial products of
  // the multiplication never meet.
  static std::uint64_t gather(std::uint64_t tops) {
    return ((tops >> 7) * 0x0102040810204080ULL) >> 56;
  }
};

void breaksPlain(const char* p, std::size_t blocks, std::uint64_t* out) {
  for (std::size_t b = 0; b < blocks; ++b, p += kScanBlock) {
    std::uint64_t mask = 0;
    for (std::size_t i = 0; i < kScanBlock; i += 8) {
      const std::uint64_t word = PlainWords::load(p + i);
      mask |= PlainWords::gather(PlainWords::equal(word, '\r') | PlainWords::equal(word, '\n') |
                                 PlainWords::equal(word, kEndOfFileMark))
              << i;
    }
    out[b] = mask;
  }
}

void bytesPlain(const char* p, std::size_t blocks, char chosen, BlockBytes* out) {
  for (std::size_t b = 0; b < blocks; ++b, p += kScanBlock) {
    BlockBytes bytes{};
    for (std::size_t i = 0; i < kScanBlock; i += 8) {
      const std::uint64_t word = PlainWords::load(p + i);
      bytes.cr |= PlainWords::gather(PlainWords::equal(word, '\r')) << i;
      bytes.lf |= PlainWords::gather(PlainWords::equal(word, '\n')) << i;
      bytes.endMark |= PlainWords::gather(PlainWords::equal(word, kEndOfFileMark)) << i;
      bytes.chosen |= PlainWords::gather(PlainWords::equal(word, chosen)) << i;
    }
    out[b] = bytes;
  }
}

#if defined(__x86_64__)
// The AVX2 kernel: each block as two loads of 32 bytes.
struct Avx2Block {
  __attribute__((target("avx2"))) explicit Avx2Block(const char* p)
      : low(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p))),
        high(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32))) {}
  // The bytes that `test` marks (a byte of 0xff each), one bit each.
  template <typename Test>
  __attribute__((target("avx2"), always_inline)) std::uint64_t bits(Test test) const {
    const auto half = [](__m256i hits) __attribute__((target("avx2"))) {
      return static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(hits)));
    };
    return half(test(low)) | half(test(high)) << 32;
  }
  __m256i low;
  __m256i high;
};

__attribute__((target("avx2"))) void breaksAvx2(const char* p, std::size_t blocks,
                                                std::uint64_t* out) {
  const __m256i crs = _mm256_set1_epi8('\r');
  const __m256i lfs = _mm256_set1_epi8('\n');
  const __m256i marks = _mm256_set1_epi8(kEndOfFileMark);
  const auto breaks = [&](__m256i chunk) __attribute__((target("avx2"))) {
    return _mm256_or_si256(
        _mm256_or_si256(_mm256_cmpeq_epi8(chunk, crs), _mm256_cmpeq_epi8(chunk, lfs)),
        _mm256_cmpeq_epi8(chunk, marks));
  };
  for (std::size_t b = 0; b < blocks; ++b, p += kScanBlock) out[b] = Avx2Block(p).bits(breaks);
}

__attribute__((target("avx2"))) void bytesAvx2(const char* p, std::size_t blocks, char chosen,
                                               BlockBytes* out) {
  const auto equal = [](char byte) __attribute__((target("avx2"))) {
    return [all = _mm256_set1_epi8(byte)](__m256i chunk) __attribute__((target("avx2"))) {
      return _mm256_cmpeq_epi8(chunk, all);
    };
  };
  const auto cr = equal('\r');
  const auto lf = equal('\n');
  const auto mark = equal(kEndOfFileMark);
  const auto other = equal(chosen);
  for (std::size_t b = 0; b < blocks; ++b, p += kScanBlock) {
    const Avx2Block block(p);
    // A Ctrl-Z is rare: its bits only where the block holds one.
    const __m256i marks = _mm256_or_si256(mark(block.low), mark(block.high));
    out[b] = {block.bits(cr), block.bits(lf),
              _mm256_testz_si256(marks, marks) ? 0 : block.bits(mark), block.bits(other)};
  }
}
#endif

struct Kernel {
  LineKernel kind;
  std::string_view name;
  void (*breaks)(const char*, std::size_t, std::uint64_t*);
  void (*bytes)(const char*, std::size_t, char, BlockBytes*);
};

constexpr Kernel kKernels[] = {
    {LineKernel::kPlain, "plain", breaksPlain, bytesPlain},
#if defined(__x86_64__)
    {LineKernel::kAvx2, "avx2", breaksAvx2, bytesAvx2},
#endif
};

const Kernel& kernelOf(LineKernel kind) {
  for (const Kernel& kernel : kKernels) {
    if (kernel.kind == kind) return kernel;
  }
  return kKernels[0];
}

// The kernels the processor can run, looked at once.
struct Available {
  Available() {
    kinds[count++] = LineKernel::kPlain;
#if defined(__x86_64__)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2")) kinds[count++] = LineKernel::kAvx2;
#endif
  }
  LineKernel kinds[2] = {};
  std::size_t count = 0;
};

const Available& available() {
  static const Available kinds;
  return kinds;
}

// The kernel in use; null until the first scan or useLineKernel.
std::atomic<const Kernel*> inUse{nullptr};

const Kernel& current() {
  const Kernel* kernel = inUse.load(std::memory_order_relaxed);
  if (kernel == nullptr) {
    const Available& kinds = available();
    kernel = &kernelOf(kinds.kinds[kinds.count - 1]);
    inUse.store(kernel, std::memory_order_relaxed);
  }
  return *kernel;
}

// The whole blocks of the `size` bytes at `p` by `scan`, then the last bytes in a block of
// their own, padded, and their bits past them cleared by `keep`.
template <typename Out, typename Scan, typename Keep>
void scanBlocks(const char* p, std::size_t size, Out* out, Scan scan, Keep keep) {
  const std::size_t whole = size / kScanBlock;
  if (whole > 0) scan(p, whole, out);
  if (const std::size_t rest = size % kScanBlock; rest > 0) {
    char block[kScanBlock] = {};
    std::memcpy(block, p + whole * kScanBlock, rest);
    scan(block, 1, out + whole);
    keep(out[whole], (std::uint64_t{1} << rest) - 1);
  }
}

}  // namespace

std::span<const LineKernel> availableLineKernels() {
  const Available& kinds = available();
  return {kinds.kinds, kinds.count};
}

LineKernel lineKernel() { return current().kind; }

bool useLineKernel(LineKernel kernel) {
  for (const LineKernel kind : availableLineKernels()) {
    if (kind == kernel) {
      inUse.store(&kernelOf(kernel), std::memory_order_relaxed);
      return true;
    }
  }
  return false;
}

std::string_view lineKernelName(LineKernel kernel) { return kernelOf(kernel).name; }

std::optional<LineKernel> lineKernelNamed(std::string_view name) {
  for (const Kernel& kernel : kKernels) {
    if (kernel.name == name) return kernel.kind;
  }
  return std::nullopt;
}

void scanLineBreaks(const char* p, std::size_t size, std::uint64_t* out) {
  scanBlocks(p, size, out, current().breaks,
             [](std::uint64_t& mask, std::uint64_t kept) { mask &= kept; });
}

void scanLineBytes(const char* p, std::size_t size, char chosen, BlockBytes* out) {
  const auto bytes = current().bytes;
  scanBlocks(
      p, size, out,
      [bytes, chosen](const char* from, std::size_t blocks, BlockBytes* to) {
        bytes(from, blocks, chosen, to);
      },
      [](BlockBytes& block, std::uint64_t kept) {
        block.cr &= kept;
        block.lf &= kept;
        block.endMark &= kept;
        block.chosen &= kept;
      });
}

}  // namespace ona::text
