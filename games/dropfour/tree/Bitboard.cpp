#include "games/dropfour/tree/Bitboard.h"

#if DROPFOUR_DEPOSITS
#include <cpuid.h>

#include <cstring>
#endif

namespace DropFour {
namespace {

bool DepositsFast() {
#if DROPFOUR_DEPOSITS
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (!__get_cpuid(0, &eax, &ebx, &ecx, &edx) || eax < 7) return false;
  char vendor[13] = {};
  std::memcpy(vendor, &ebx, 4);
  std::memcpy(vendor + 4, &edx, 4);
  std::memcpy(vendor + 8, &ecx, 4);
  if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return false;
  const bool popcnt = (ecx >> 23) & 1;
  unsigned family = (eax >> 8) & 0xF;
  if (family == 0xF) family += (eax >> 20) & 0xFF;
  // The registers' upper halves must be saved by the system too: it says
  // so in the extended control register, which exists where the processor
  // names it (bit 27).
  bool osSavesVectors = false;
  if ((ecx >> 27) & 1 && (ecx >> 28) & 1) {
    unsigned low = 0, high = 0;
    __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    osSavesVectors = (low & 6) == 6;
  }
  unsigned leaf7ebx = 0;
  __cpuid_count(7, 0, eax, leaf7ebx, ecx, edx);
  const bool avx2 = (leaf7ebx >> 5) & 1, bmi1 = (leaf7ebx >> 3) & 1, bmi2 = (leaf7ebx >> 8) & 1;
  // Before family 19h, AMD's processors run a deposit as microcode, tens
  // to hundreds of cycles depending on the mask.
  const bool slowDeposit = std::strcmp(vendor, "AuthenticAMD") == 0 && family < 0x19;
  return popcnt && bmi1 && bmi2 && avx2 && osSavesVectors && !slowDeposit;
#else
  return false;
#endif
}

}  // namespace

bool CanDeposit() {
  static const bool can = DepositsFast();
  return can;
}

}  // namespace DropFour
