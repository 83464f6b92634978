/*
 * Starts tonbrel-book with the real close_file for closing the bank.
 */
#include "cli/tonbrel_book.h"

int main(int argc, char** argv) {
  return tonbrel::tonbrel_book_main(argc, argv, tonbrel::close_file);
}
