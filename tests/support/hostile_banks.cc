#include "tests/support/hostile_banks.h"

#include <random>

namespace tonbrel {

namespace {

constexpr unsigned kRandomSeed = 20261222;
constexpr int kLargestStepCount = 0x7FFF;
constexpr int kOnePastTheParts = kStepsPerPart + 1;

// Every byte after the signature set to `value`.
BankBuilder filled(unsigned char value) {
  BankBuilder bank;
  for (std::size_t i = kSignatureSize; i < kBankSize; ++i) {
    bank.image()[i] = value;
  }
  return bank;
}

BankBuilder random_bytes() {
  BankBuilder bank;
  std::mt19937 random(kRandomSeed);
  for (std::size_t i = kSignatureSize; i < kBankSize; ++i) {
    bank.image()[i] = static_cast<unsigned char>(random());
  }
  return bank;
}

BankBuilder extreme_counts() {
  BankBuilder bank = filled(kNoteBeginsAndEnds);
  for (int k = 0; k < kSongCount; ++k) {
    bank.song(k)
        .step_count(k % 2 == 0 ? kLargestStepCount : kOnePastTheParts)
        .name(std::string(kMaxNameSize, '<'));
  }
  return bank;
}

}  // namespace

std::vector<HostileBank> hostile_banks() {
  std::vector<HostileBank> banks;
  banks.push_back({"all-ff", filled(kEmptyStepMarker)});
  banks.push_back({"all-zero", filled(kRestNote)});
  banks.push_back({"random", random_bytes()});
  banks.push_back({"extreme-counts", extreme_counts()});
  return banks;
}

}  // namespace tonbrel
