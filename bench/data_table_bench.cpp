// Reading large data tables: the text form against the byte-encoded form of
// the same rows. Bytes per second count the asset's own size; items per second
// count rows, which is what compares the two forms fairly.
//
//   zidi_bench --benchmark_filter=DataTable

#include "framework/data_table/BinaryReader.h"
#include "framework/data_table/DataTable.h"
#include "framework/data_table/DataTableReader.h"
#include "zidi/data/DREntity.h"
#include "zidi/data/DRLevel.h"
#include "zidi/data/DRSound.h"
#include "zidi/data/DataTableBytes.h"

#include <benchmark/benchmark.h>
#include <fmt/core.h>

#include <string>

namespace {

constexpr int kRows = 10000;

// The unnamed column after Id is the note that the rows below carry in that place, so the given
// columns start at the fourth field. The column order here must match the order in which the rows
// are formatted.
std::string Header(std::string_view columns) {
    return fmt::format("#\tGenerated table\n#\tId\t\t{0}\n", columns);
}

// Ids start at 0 while the note and asset name start at 1: id 0 gives the note "Level 1 of the
// long run" and the asset name 1.
std::string LevelText() {
    std::string text = Header("AssetName");
    for (int id = 0; id < kRows; ++id)
        text += fmt::format("\t{0}\tLevel {1} of the long run\t{1}\n", id, id + 1);
    return text;
}

// Ids run from 4000 to 13999 and the asset names repeat after 300 rows: index 301 gives id 4301
// with "FX_Effect1". The asset name is written with its quotes, so the text reader meets quoted
// fields here, unlike in the other two tables.
std::string EntityText() {
    std::string text = Header("AssetName");
    for (int id = 0; id < kRows; ++id) {
        text += fmt::format("\t{0}\tEffect {0}\t\"FX_Effect{1}\"\n", 4000 + id, id % 300);
    }
    return text;
}

// Mixes integers, a switch and decimals in one row. Index 7 gives id 10007, Hit7, priority 3,
// True, volume 0.57, spatial blend 0.7 and distance 57. Volume stays within 0.50 to 0.99, blend
// within 0.0 to 0.9 and distance within 50 to 149.
std::string SoundText() {
    std::string text = Header("AssetName\tPriority\tLoop\tVolume\tSpatialBlend\tMaxDistance");
    for (int id = 0; id < kRows; ++id) {
        text += fmt::format("\t{0}\tHit sound {0}\tHit{1}\t{2}\t{3}\t{4:.2f}\t{5:.1f}\t{6}\n",
                            10000 + id, id % 50, id % 4, id % 7 == 0 ? "True" : "False",
                            0.5 + (id % 50) / 100.0, (id % 10) / 10.0, 50 + id % 100);
    }
    return text;
}

// A failed conversion gives an empty string, so partly written output is never handed on as a
// table. The table name has to go with the row type that later reads the bytes, as "Level" does
// with DRLevel.
std::string ToBytes(std::string_view tableName, const std::string& text) {
    std::string bytes;
    if (!ZIDI::DataTableBytes::ConvertTextToBytes(tableName, text, bytes))
        bytes.clear();
    return bytes;
}

// A new table for each iteration means no ids are left over from the one before; making and
// destroying it is part of the measured time. The row count is compared as well as the parser's
// answer, so a table cut short is reported as an error.
template <class Row>
void ReadText(benchmark::State& state, const std::string& text) {
    for (auto _ : state) {
        Framework::DataTable<Row> table;
        const bool ok = Framework::DataTableReader::ParseText(table, text, {});
        if (!ok || table.Count() != kRows)
            state.SkipWithError("the generated table did not parse");
        benchmark::DoNotOptimize(table.Count());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(text.size()));
    // Rows are counted from the constant, which the check in the loop compares with the real
    // count: 20 iterations make 200,000 items.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kRows);
}

// Keeps the same steps and checks as ReadText, so that the two differ only in the parser and the
// input. A change to one loop belongs in the other too, or the forms no longer compare.
template <class Row>
void ReadBytes(benchmark::State& state, const std::string& bytes) {
    for (auto _ : state) {
        Framework::DataTable<Row> table;
        const bool ok =
            Framework::DataTableReader::ParseBytes(table, Framework::AsBytes(bytes), {});
        if (!ok || table.Count() != kRows)
            state.SkipWithError("the generated table did not parse");
        benchmark::DoNotOptimize(table.Count());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(bytes.size()));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kRows);
}

void BM_DataTableText_Level(benchmark::State& state) {
    static const std::string text = LevelText();
    ReadText<ZIDI::DRLevel>(state, text);
}
void BM_DataTableBytes_Level(benchmark::State& state) {
    // The conversion runs once, when the static is first set up, and stays outside the timed loop;
    // the time shown is that of reading alone.
    static const std::string bytes = ToBytes("Level", LevelText());
    ReadBytes<ZIDI::DRLevel>(state, bytes);
}
void BM_DataTableText_Entity(benchmark::State& state) {
    static const std::string text = EntityText();
    ReadText<ZIDI::DREntity>(state, text);
}
void BM_DataTableBytes_Entity(benchmark::State& state) {
    static const std::string bytes = ToBytes("Entity", EntityText());
    ReadBytes<ZIDI::DREntity>(state, bytes);
}
void BM_DataTableText_Sound(benchmark::State& state) {
    static const std::string text = SoundText();
    ReadText<ZIDI::DRSound>(state, text);
}
void BM_DataTableBytes_Sound(benchmark::State& state) {
    static const std::string bytes = ToBytes("Sound", SoundText());
    ReadBytes<ZIDI::DRSound>(state, bytes);
}

// Making the byte form, as the pack step does.
void BM_DataTableConvert_Sound(benchmark::State& state) {
    // Only the text is prepared ahead. Each iteration converts it into a new string, so the growth
    // of the output is measured too.
    static const std::string text = SoundText();
    for (auto _ : state)
        benchmark::DoNotOptimize(ToBytes("Sound", text));
    // Bytes are those of the text going in, not of the encoded result.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(text.size()));
}

BENCHMARK(BM_DataTableText_Level)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DataTableBytes_Level)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DataTableText_Entity)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DataTableBytes_Entity)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DataTableText_Sound)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DataTableBytes_Sound)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DataTableConvert_Sound)->Unit(benchmark::kMicrosecond);

}  // namespace
