// Settings writes through the settings store, in a store that holds a few hundred values
// like a real one (window placements, column settings and a translation cache), against
// their floor: one durable write of a file of the same size (a temporary file written,
// flushed to disk and renamed over the old one, as the store writes). The store lives in
// a temporary folder. Each benchmark runs in rounds that alternate which side goes first
// and reports the ratio per round as median, min and max.
//
// - OneValue: one value written (what a single change costs), against one file write.
// - DialogValues: the 12 values a dialog stores as it closes, in one write batch, against
//   one file write: the batch should cost one durable write.
// - TenThousandValues: 10,000 values in one write batch, against one file write.
// - Reads: 10,000 reads of a value, against 10,000 look-ups in a std::map of the same
//   values (the parsed file that the store keeps). As in the program, they run in its
//   event loop, 100 reads to a turn (what a dialog reads as it opens); both sides run the
//   same turns.
#include "core/settings/SettingsStore.h"

#include "PairedRounds.h"

#include <QCoreApplication>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

namespace {

constexpr int kRounds = 15;
std::string g_folder;

std::u16string Name(const char* prefix, int i) {
  const std::string text = prefix + std::to_string(i);
  return std::u16string(text.begin(), text.end());
}

void FillStore() {
  RegistryWriteBatch batch;
  for (int i = 0; i < 300; ++i) {
    const std::u16string name = Name("1", 10000 + i);
    WriteRegistryString(0, ProductKeyPath, name.c_str(), u"Lang\\ENU", u"A cached text of moderate length");
  }
  for (int i = 0; i < 50; ++i) {
    const uint32_t value = uint32_t(i);
    WriteRegistryDword(0, ProductKeyPath, &value, u"Options\\Windows", Name("Dialog", i).c_str());
  }
}

std::string StoreFile() { return g_folder + "/TWK/registry.reg"; }

// The floor: `bytes` written to a temporary file, flushed to disk and renamed over `path`.
double DurableFileWrite(const std::string& path, const std::string& bytes) {
  return TimeOf([&] {
    const std::string temp = path + ".floor";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) std::abort();
    if (::write(fd, bytes.data(), bytes.size()) != ssize_t(bytes.size()) || ::fsync(fd) != 0) std::abort();
    ::close(fd);
    if (::rename(temp.c_str(), path.c_str()) != 0) std::abort();
  });
}

// A file as large as the store's file now.
std::string BytesOfStoreSize() {
  struct stat st {};
  ::stat(StoreFile().c_str(), &st);
  return std::string(size_t(st.st_size), 'x');
}

void Report(benchmark::State& state, const char* name, const PairedRounds& rounds) {
  if (rounds.ratio.size() != size_t(kRounds)) state.SkipWithError("a round failed");
  state.counters["ratio"] = Median(rounds.ratio);
  state.counters["store_bytes"] = double(BytesOfStoreSize().size());
  PrintPairedRounds(name, rounds);
}

void OneValue(benchmark::State& state) {
  const std::string floorFile = g_folder + "/floor.reg";
  uint32_t value = 0;
  PairedRounds rounds;
  for (auto _ : state) {
    rounds = RunPairedRounds(
        kRounds,
        [&] {
          ++value;
          return TimeOf([&] { WriteRegistryDword(0, ProductKeyPath, &value, u"Options\\Windows", u"MainAFPos"); });
        },
        [&] { return DurableFileWrite(floorFile, BytesOfStoreSize()); });
  }
  Report(state, "one value", rounds);
}

void DialogValues(benchmark::State& state) {
  const std::string floorFile = g_folder + "/floor.reg";
  uint32_t value = 0;
  PairedRounds rounds;
  for (auto _ : state) {
    rounds = RunPairedRounds(
        kRounds,
        [&] {
          return TimeOf([&] {
            RegistryWriteBatch batch;
            ++value;
            for (int i = 0; i < 12; ++i)
              WriteRegistryDword(0, ProductKeyPath, &value, u"Options\\Defaults", Name("Option", i).c_str());
            batch.End();
          });
        },
        [&] { return DurableFileWrite(floorFile, BytesOfStoreSize()); });
  }
  Report(state, "a dialog's 12 values in one batch", rounds);
}

void TenThousandValues(benchmark::State& state) {
  const std::string floorFile = g_folder + "/floor.reg";
  int written = 0;
  PairedRounds rounds;
  for (auto _ : state) {
    rounds = RunPairedRounds(
        kRounds,
        [&] {
          return TimeOf([&] {
            RegistryWriteBatch batch;
            for (int i = 0; i < 10000; ++i) {
              const std::u16string text = Name("Column widths ", written++);
              WriteListSetting(0, ProductKeyPath, u"ANI_1_W", text.c_str());
            }
            batch.End();
          });
        },
        [&] { return DurableFileWrite(floorFile, BytesOfStoreSize()); });
  }
  Report(state, "10,000 values in one batch", rounds);
}

void Reads(benchmark::State& state) {
  std::map<std::u16string, std::u16string> parsed;
  for (int i = 0; i < 300; ++i) parsed[Name("1", 10000 + i)] = u"A cached text of moderate length";
  constexpr int kReadsPerTurn = 100;
  PairedRounds rounds;
  for (auto _ : state) {
    rounds = RunPairedRounds(
        kRounds,
        [&] {
          return TimeOf([&] {
            char16_t buffer[256];
            for (int i = 0; i < 10000; ++i) {
              if (i % kReadsPerTurn == 0) QCoreApplication::processEvents();
              const std::u16string name = Name("1", 10000 + i % 300);
              benchmark::DoNotOptimize(
                  ReadRegistryString(0, ProductKeyPath, name.c_str(), u"Lang\\ENU", buffer, 256));
            }
          });
        },
        [&] {
          return TimeOf([&] {
            char16_t buffer[256];
            for (int i = 0; i < 10000; ++i) {
              if (i % kReadsPerTurn == 0) QCoreApplication::processEvents();
              const std::u16string& text = parsed.find(Name("1", 10000 + i % 300))->second;
              benchmark::DoNotOptimize(std::copy(text.begin(), text.end(), buffer));
            }
          });
        });
  }
  Report(state, "10,000 reads", rounds);
}

BENCHMARK(OneValue)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(DialogValues)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(TenThousandValues)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Reads)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  char folder[] = "/tmp/acre-bench-XXXXXX";
  if (!::mkdtemp(folder)) return 1;
  g_folder = folder;
  ::setenv("XDG_CONFIG_HOME", folder, 1);
  FillStore();
  benchmark::Initialize(&argc, argv);
  // The benchmarks run inside the event loop, where the program reads its settings.
  QCoreApplication app(argc, argv);
  QTimer::singleShot(0, &app, [&app] {
    benchmark::RunSpecifiedBenchmarks();
    app.quit();
  });
  app.exec();
  benchmark::Shutdown();
  std::filesystem::remove_all(folder);
  return 0;
}
