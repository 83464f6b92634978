/*
 * Builds banks that carry a valid signature, so that a reader gets past it, and hostile contents
 * after it. filled() gives an image of a single byte value, which is used as it stands or as the
 * ground on which the other makers set counts, names and steps through SongBuilder. Nothing varies
 * between runs.
 */
#include "tests/support/hostile_banks.h"

#include <iterator>
#include <random>
#include <string_view>

namespace tonbrel {

namespace {

// Fixed, so that a failure on the random bank can be repeated; mt19937 gives the same sequence on
// every platform.
constexpr unsigned kRandomSeed = 20261222;
// The largest value of the signed 16-bit step count, 32767.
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
  // Sets both bytes of each step word, so every span code says that a note begins and ends there.
  BankBuilder bank = filled(kNoteBeginsAndEnds);
  for (int k = 0; k < kSongCount; ++k) {
    bank.song(k)
        .step_count(k % 2 == 0 ? kLargestStepCount : kOnePastTheParts)
        .name(std::string(kMaxNameSize, '<'));
  }
  return bank;
}

// Names that are no valid Shift-JIS, hold control bytes or markup, under
// key bytes 0xFF, the extreme step counts, and notes broken by empty-step
// markers.
BankBuilder hostile_names() {
  // Ten names for twenty songs, so each is used twice. With six step counts, the two uses meet
  // different ones: the first name gets -32768 in song 0 and 0 in song 10.
  const std::string_view kNames[] = {"\x80\xA0\xFD\xFE\xFF",
                                     "\x81",
                                     "\x81 \x82",
                                     "\x85\x40\xEB\x40",
                                     "\x01\x08\x0B\x1F\x7F",
                                     "\r\n\t",
                                     "]]>",
                                     "<&\"'>",
                                     "&amp;&#0;",
                                     "\x83\x70\x81\x5B\x83\x67\x5C\x7E"};
  const int kCounts[] = {-32768, kLargestStepCount, -1, 0, 1, 5};
  const StepWord kSteps[] = {{0x23, kNoteBeginsAndGoesOn},
                             {kEmptyStepMarker, kNoteGoesOn},
                             {0x2F, kNoteGoesOn},
                             {0xF7, kNoteBeginsAndEnds},
                             {kEmptyStepMarker, kNoteBeginsAndGoesOn},
                             {0x19, kNoteEnds}};
  // What is not set below, the key bytes among them, stays 0xFF.
  BankBuilder bank = filled(0xFF);
  for (int k = 0; k < kSongCount; ++k) {
    SongBuilder song = bank.song(k);
    song.name(kNames[k % std::size(kNames)])
        .step_count(kCounts[k % std::size(kCounts)]);
    for (int part = 0; part < kPartCount; ++part) {
      for (int s = 0; s < kStepsPerPart; ++s) {
        // The shift by song and part starts the pattern at another place: in song 0, part 0 opens
        // with a note's beginning and part 1 with an empty step.
        song.step(part, s, kSteps[(s + k + part) % std::size(kSteps)]);
      }
    }
  }
  return bank;
}

}  // namespace

std::vector<HostileBank> hostile_banks() {
  std::vector<HostileBank> banks;
  // The fill covers the whole record and not only the steps, so the step counts read as -1 here
  // and as 0 in the next bank.
  banks.push_back({"all-ff", filled(kEmptyStepMarker)});
  banks.push_back({"all-zero", filled(kRestNote)});
  banks.push_back({"random", random_bytes()});
  banks.push_back({"extreme-counts", extreme_counts()});
  banks.push_back({"hostile-names", hostile_names()});
  return banks;
}

}  // namespace tonbrel
