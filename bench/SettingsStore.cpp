// 10,000 reads and writes of settings through the settings store, in a store that
// holds a few hundred values like a real one (window placements, column settings and a
// translation cache). The store lives in a temporary folder.
#include "core/SettingsStore.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

constexpr int kOperations = 10000;

std::u16string Name(const char* prefix, int i) {
  const std::string text = prefix + std::to_string(i);
  return std::u16string(text.begin(), text.end());
}

void FillStore() {
  for (int i = 0; i < 300; ++i) {
    const std::u16string name = Name("1", 10000 + i);
    WriteRegistryString(0, ProductKeyPath, name.c_str(), u"Lang\\ENU", u"A cached text of moderate length");
  }
  for (int i = 0; i < 50; ++i) {
    const uint32_t value = uint32_t(i);
    WriteRegistryDword(0, ProductKeyPath, &value, u"Options\\Windows", Name("Dialog", i).c_str());
  }
}

void ReadString(benchmark::State& state) {
  char16_t buffer[256];
  int i = 0;
  for (auto _ : state) {
    const std::u16string name = Name("1", 10000 + i++ % 300);
    benchmark::DoNotOptimize(ReadRegistryString(0, ProductKeyPath, name.c_str(), u"Lang\\ENU", buffer, 256));
  }
}

void ReadDword(benchmark::State& state) {
  int i = 0;
  for (auto _ : state) {
    uint32_t value = 0;
    const std::u16string name = Name("Dialog", i++ % 50);
    benchmark::DoNotOptimize(ReadRegistryDword(0, ProductKeyPath, &value, u"Options\\Windows", name.c_str()));
  }
}

void WriteDword(benchmark::State& state) {
  uint32_t value = 0;
  for (auto _ : state) {
    ++value;
    benchmark::DoNotOptimize(WriteRegistryDword(0, ProductKeyPath, &value, u"Options\\Windows", u"MainPos"));
  }
}

void WriteString(benchmark::State& state) {
  int i = 0;
  for (auto _ : state) {
    const std::u16string text = Name("Column widths ", i++);
    benchmark::DoNotOptimize(WriteListSetting(0, ProductKeyPath, u"ANI_1_W", text.c_str()));
  }
}

// The same writes grouped in one write batch (as a translation cache refill does).
void WriteStringBatched(benchmark::State& state) {
  RegistryWriteBatch batch;
  int i = 0;
  for (auto _ : state) {
    const std::u16string text = Name("Column widths ", i++);
    benchmark::DoNotOptimize(WriteListSetting(0, ProductKeyPath, u"ANI_1_W", text.c_str()));
  }
  batch.End();
}

BENCHMARK(ReadString)->Iterations(kOperations)->Unit(benchmark::kMicrosecond);
BENCHMARK(ReadDword)->Iterations(kOperations)->Unit(benchmark::kMicrosecond);
BENCHMARK(WriteDword)->Iterations(kOperations)->Unit(benchmark::kMicrosecond);
BENCHMARK(WriteString)->Iterations(kOperations)->Unit(benchmark::kMicrosecond);
BENCHMARK(WriteStringBatched)->Iterations(kOperations)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  char folder[] = "/tmp/acre-bench-XXXXXX";
  if (!::mkdtemp(folder)) return 1;
  ::setenv("XDG_CONFIG_HOME", folder, 1);
  FillStore();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove_all(folder);
  return 0;
}
