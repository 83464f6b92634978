// Writes the demo bank: three public-domain melodies in songs 0 to 2, the
// other seventeen songs empty. One step is a quarter note in "Twinkle,
// Twinkle, Little Star" and an eighth note in the other two.
//
// usage: make_demo_bank OUTPUT

#include <cstdio>
#include <string>

#include "tests/support/bank_builder.h"

namespace {

void add_sakura(tonbrel::BankBuilder& bank) {
  bank.song(0)
      .name_from_utf8("さくらさくら")
      .tempo_code(18)
      .tone_selectors(0, 0)
      .volume_code(0, 1)
      .volume_code(1, 2)
      .volume_code(2, 3)
      .melody(0,
              "la4:2 la4:2 si4:4 | la4:2 la4:2 si4:4 |"
              "la4:2 si4:2 do5:2 si4:2 | la4:2 si4:1 la4:1 fa4:4 |"
              "mi4:2 do4:2 mi4:2 fa4:2 | mi4:2 mi4:1 do4:1 si3:4 |"
              "la4:2 si4:2 do5:2 si4:2 | la4:2 si4:1 la4:1 fa4:4 |"
              "mi4:2 fa4:2 si3:1 la3:1 fa3:2 | mi3:8")
      .melody(1,
              "la3:8 | mi3:8 | la3:8 | r:4 fa3:4 | mi3:8 | mi3:8 |"
              "la3:8 | r:4 fa3:4 | mi3:4 r:4 | mi3:8");
}

// In G major: the key signature sharpens every fa.
void add_twinkle(tonbrel::BankBuilder& bank) {
  constexpr char kLineA[] =
      "so4:1 so4:1 re5:1 re5:1 mi5:1 mi5:1 re5:2 |"
      "do5:1 do5:1 si4:1 si4:1 la4:1 la4:1 so4:2 |";
  constexpr char kLineB[] = "re5:1 re5:1 do5:1 do5:1 si4:1 si4:1 la4:2 |";
  constexpr char kChordsA[] =
      "si3:2 si3:2 mi4:2 si3:2 | mi4:2 si3:2 fa4:2 r:2 |";
  constexpr char kChordsB[] = "si3:2 mi4:2 si3:2 fa4:2 |";
  constexpr char kBassA[] =
      "so3:2 so3:2 do3:2 so3:2 | do3:2 so3:2 re3:1 fa3:1 so3:2 |";
  constexpr char kBassB[] = "so3:2 do3:2 so3:2 re3:2 |";
  auto line = [](const char* a, const char* b) {
    return std::string(a) + b + b + a;
  };
  bank.song(1)
      .name("Twinkle, Twinkle, Little Star")
      .tempo_code(12)
      .tone_selectors(1, 0)
      .key_signature(tonbrel::key_bit(tonbrel::kSharpKeyNotes, tonbrel::kFa), 0)
      .volume_code(0, 1)
      .volume_code(1, 2)
      .volume_code(2, 3)
      .melody(0, line(kLineA, kLineB))
      .melody(1, line(kChordsA, kChordsB))
      .melody(2, line(kBassA, kBassB));
}

// A round in F major: the key signature flattens every si, and each voice
// enters two bars after the one before it.
void add_frere_jacques(tonbrel::BankBuilder& bank) {
  const std::string kBars12 =
      "fa4:2 so4:2 la4:2 fa4:2 | fa4:2 so4:2 la4:2 fa4:2 |";
  const std::string kBars34 = "la4:2 si4:2 do5:4 | la4:2 si4:2 do5:4 |";
  const std::string kBars56 =
      "do5:1 re5:1 do5:1 si4:1 la4:2 fa4:2 | do5:1 re5:1 do5:1 si4:1 la4:2 "
      "fa4:2 |";
  const std::string kBars78 = "fa4:2 do4:2 fa4:4 | fa4:2 do4:2 fa4:4 |";
  bank.song(2)
      .name("Frere Jacques")
      .tempo_code(10)
      .tone_selectors(1, 1)
      .key_signature(0, tonbrel::key_bit(tonbrel::kFlatKeyNotes, tonbrel::kSi))
      .volume_code(0, 1)
      .volume_code(1, 1)
      .volume_code(2, 2)
      .melody(0, kBars12 + kBars34 + kBars56 + kBars78)
      .melody(1, "r:16 |" + kBars12 + kBars34 + kBars56)
      .melody(2, "r:32 |" + kBars12 + kBars34);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: make_demo_bank OUTPUT\n", stderr);
    return 1;
  }
  tonbrel::BankBuilder bank;
  add_sakura(bank);
  add_twinkle(bank);
  add_frere_jacques(bank);
  if (!bank.error().empty() || !bank.write_file(argv[1])) {
    std::fprintf(stderr, "make_demo_bank: %s\n", bank.error().c_str());
    return 1;
  }
  return 0;
}
