/*
 * Runs tonbrel-midi with the real close_file, which tests can replace.
 */
#include "cli/tonbrel_midi.h"

int main(int argc, char** argv) {
  return tonbrel::tonbrel_midi_main(argc, argv, tonbrel::close_file);
}
