// Where the line rules of the program's text files start: the bytes that end lines (CR,
// LF) and the text (Ctrl-Z), found 64 bytes at a time by a kernel the processor can run,
// chosen once for every reader. LineCursor (line_cursor.h) reads lines on top of it; the
// passes that look at many lines a block at a time take the blocks from forEachLineBlock.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace ona::text {

inline constexpr std::size_t kMaxFileLine = 255;
inline constexpr char kEndOfFileMark = '\x1a';
inline constexpr std::size_t kScanBlock = 64;

// The bytes of one block of 64 that the line rules look at, bit i for the block's byte i:
// its CRs, its LFs, its Ctrl-Zs, and the bytes equal to one the caller chose.
struct BlockBytes {
  std::uint64_t cr;
  std::uint64_t lf;
  std::uint64_t endMark;
  std::uint64_t chosen;
};

// The ways of finding them: plain C++, which every processor runs, and AVX2.
enum class LineKernel { kPlain, kAvx2 };

// The kernels this processor can run: kPlain, then kAvx2 where it has AVX2.
std::span<const LineKernel> availableLineKernels();
// The kernel every scan runs: the last of the available ones, unless useLineKernel chose.
LineKernel lineKernel();
// For tests and fuzz targets: every scan from now on runs `kernel`. False (and nothing
// changes) when the processor cannot run it.
bool useLineKernel(LineKernel kernel);
std::string_view lineKernelName(LineKernel kernel);
// The kernel of a name lineKernelName gives ("plain", "avx2").
std::optional<LineKernel> lineKernelNamed(std::string_view name);

// The blocks of the `size` bytes at `p`, 64 bytes each, into out[0] to out[(size+63)/64-1]:
// when size is not a multiple of 64, the last block is shorter and its bits past the end
// are 0. scanLineBreaks gives what reading lines needs, the breaks (CR, LF and Ctrl-Z)
// of each block in one mask; scanLineBytes gives them apart, with the bytes equal to
// `chosen`.
void scanLineBreaks(const char* p, std::size_t size, std::uint64_t* out);
void scanLineBytes(const char* p, std::size_t size, char chosen, BlockBytes* out);

// One whole block of 64 bytes of a walk from a line start: its bytes, and where lines
// start in it. A line starts at the walk's first byte, and after every CR or LF except at
// the LF of a CR LF; a Ctrl-Z starts nothing (the text ends there). Lines are not cut at
// 255 characters here: a line that long leaves a block without a CR or an LF.
struct LineBlock {
  std::size_t offset;  // of the block's first byte, from the line start
  BlockBytes bytes;
  std::uint64_t starts;
};

// Gives visit(block) each whole block that lies in the `size` bytes from `start`, a line
// start, while visit returns true; the kernel scans several blocks at a time. Defined here
// so that the walk's state stays in registers.
template <typename Visit>
void forEachLineBlock(const char* start, std::size_t size, char chosen, Visit visit) {
  constexpr std::size_t kWindow = 16;  // blocks a call of the kernel scans
  BlockBytes window[kWindow];
  bool endBefore = true;  // the first byte starts a line
  std::uint64_t crBefore = 0;
  for (std::size_t offset = 0; size - offset >= kScanBlock;) {
    const std::size_t count = std::min(kWindow, (size - offset) / kScanBlock);
    scanLineBytes(start + offset, count * kScanBlock, chosen, window);
    for (std::size_t i = 0; i < count; ++i, offset += kScanBlock) {
      const BlockBytes& bytes = window[i];
      const std::uint64_t ends = bytes.cr | bytes.lf;
      const std::uint64_t starts =
          (ends << 1 | std::uint64_t{endBefore}) & ~((bytes.cr << 1 | crBefore) & bytes.lf);
      endBefore = (ends >> 63) != 0;
      crBefore = bytes.cr >> 63;
      if (!visit(LineBlock{offset, bytes, starts})) return;
    }
  }
}

}  // namespace ona::text
