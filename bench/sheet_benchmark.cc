// Speed of the sheet writer in the process: the largest sheet for a step
// count, written into a sink that drops the bytes.

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

#include "sheet/score_sheet.h"
#include "tests/support/largest_bank.h"
#include "util/output_writer.h"

namespace tonbrel {
namespace {

Problem discarding_sink(void*, const char*, std::size_t) { return {}; }

struct CountingSink {
  std::size_t bytes = 0;
  static Problem take(void* context, const char*, std::size_t size) {
    static_cast<CountingSink*>(context)->bytes += size;
    return {};
  }
};

std::unique_ptr<SongBank> bank_with_steps(int step_count) {
  BankBuilder builder = largest_bank(step_count);
  auto bank = std::make_unique<SongBank>();
  std::memcpy(bank->image, builder.image().data(), kBankSize);
  return bank;
}

// Writes the sheet once into a counting sink. The flush comes before the count is read, as bytes
// that the writer still holds have not reached the sink.
std::size_t sheet_size(const SongBank& bank) {
  CountingSink counter;
  auto out = std::make_unique<OutputWriter>(CountingSink::take, &counter);
  write_score_sheet(bank, 0, *out);
  out->flush();
  return counter.bytes;
}

void BM_LargestSheet(benchmark::State& state) {
  auto bank = bank_with_steps(static_cast<int>(state.range(0)));
  auto out = std::make_unique<OutputWriter>(discarding_sink, nullptr);
  // The bank and the writer are made before the loop, so only writing is timed; the flush inside
  // it makes a round pay for its whole sheet.
  for (auto _ : state) {
    write_score_sheet(*bank, 0, *out);
    out->flush();
  }
  // The size comes from a separate write after the timed loop, so counting adds nothing to the
  // time measured.
  state.SetBytesProcessed(state.iterations() *
                          static_cast<int64_t>(sheet_size(*bank)));
  state.counters["sheets_per_second"] = benchmark::Counter(
      static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// The run at 0 steps times a sheet without notes, the part of the cost that does not grow with the
// step count.
BENCHMARK(BM_LargestSheet)->Arg(0)->Arg(64)->Arg(128)->Arg(256);

}  // namespace
}  // namespace tonbrel

BENCHMARK_MAIN();
