// Load and save of a player's record of realistic size (71 progress values, 71 task bits and a
// few strings, some encrypted) in data format 1, as the game does after every change. The save
// includes the atomic write: temporary file, fsync, rename. The files live in a temporary
// directory under $TMPDIR (or /tmp).

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/platform/FileUtils.h"
#include "framework/BuildSettings.h"
#include "framework/ZUNLocalData.h"
#include "framework/ZunConfig.h"

namespace {

// Gives a benchmark a temporary writable directory and the keys from the development settings.
// Declare it before any ZUNLocalData that uses them: locals are destroyed in reverse order, so the
// directory is removed last.
class RecordFiles {
public:
    RecordFiles() {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/pawpairs-bench-XXXXXX";
        // mkdtemp fills in the X characters in place. If it fails, _dir stays empty, which makes
        // the object not ready and leaves the destructor nothing to remove.
        if (mkdtemp(pattern.data()) != nullptr)
            _dir = pattern + "/";
        engine::FileUtils::getInstance()->setWritablePath(_dir);
        BuildSettings settings;
        std::string error;
        // The settings are read only if the directory exists, and the keys are installed only if
        // the reading succeeded. PAWPAIRS_CONFIG_DIR is joined to the file name as a literal, so
        // it has to end with a slash.
        _ready =
            !_dir.empty() && readBuildSettingsFile(PAWPAIRS_CONFIG_DIR "dev.json", settings, error);
        if (_ready)
            ZunConfig::getInstance()->setKeys(settings);
    }
    ~RecordFiles() {
        // A destructor must not throw, so errors of the removal go into this code and are dropped.
        std::error_code ignored;
        if (!_dir.empty())
            std::filesystem::remove_all(_dir, ignored);
    }
    bool ready() const { return _ready; }

private:
    std::string _dir;
    bool _ready = false;
};

// Writes the record once so that the benchmarks load a real file.
bool writeRecord() {
    // The format and file name set here must match those in the benchmarks, or they would look for
    // another file or read it in another format.
    ZUNLocalData data;
    data.setDataFormat(ZUNLocalData::kFormatDes);
    data.setFileName("ZUNUserData.txt");
    data.setVersion(57);
    std::vector<int> values(71);
    // A fixed formula gives numbers of varied length, the same in every run: index 7 gives 9597,
    // and index 8 gives 10968 % 9973 = 995.
    for (int i = 0; i < 71; ++i)
        values[static_cast<size_t>(i)] = i * 1371 % 9973;
    values[20] = 412;    // trophies
    values[21] = 18250;  // coins
    values[22] = 37;     // energy
    values[30] = 0x3fff;
    std::vector<int> bits(71);
    // Sets each third bit, since 7 and 3 share no factor: indexes 0, 3, 6 and so on to 69, which
    // is 24 of the 71.
    for (int i = 0; i < 71; ++i)
        bits[static_cast<size_t>(i)] = (i * 7) % 3 == 0 ? 1 : 0;
    data.setIntVectorForKey("_user_progress_values", values, false);
    data.setIntVectorForKey("_user_progress_bits", bits, false);
    data.setIntForKey("_user_data_language", 11, false);
    data.setStringForKey("_user_id", "5f2b9c1e-7d4a-4e8b-9a61-0c3d2e1f4a5b", false);
    data.setStringForKey("_user_name", "Whiskers & Rex", false);
    data.setStringForKey("_user_gs_id", "g1234567890123456789", true);
    data.setStringForKey("_user_token", "d41d8cd98f00b204e9800998ecf8427e", true);
    data.setIntForKey("_user_last_gift_time", 1717171717, true);
    return data.save();
}

// Each pass loads the file that the previous pass saved, changes one value and saves again, the
// way a change in the game does.
void BM_RecordLoadAndSave(benchmark::State& state) {
    RecordFiles files;
    if (!files.ready() || !writeRecord()) {
        state.SkipWithError("no settings or no writable directory");
        return;
    }
    ZUNLocalData data;
    data.setDataFormat(ZUNLocalData::kFormatDes);
    data.setFileName("ZUNUserData.txt");
    const std::string path = data.getPath();
    size_t bytes = 0;
    for (auto _ : state) {
        bool loaded = data.loadFromFile(path);
        std::vector<int> values = data.getIntVectorForKey("_user_progress_values");
        // The coins go up by one per pass, 18250 to 18251 and onwards, so the record written
        // differs from the one loaded.
        values[21] += 1;
        data.setIntVectorForKey("_user_progress_values", values, false);
        bool saved = data.save();
        // SkipWithError does not leave the loop by itself, hence the break.
        if (!loaded || !saved) {
            state.SkipWithError("load or save failed");
            break;
        }
        bytes = data.toString().size();
    }
    state.counters["json_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_RecordLoadAndSave)->Unit(benchmark::kMicrosecond);

void BM_RecordLoad(benchmark::State& state) {
    RecordFiles files;
    if (!files.ready() || !writeRecord()) {
        state.SkipWithError("no settings or no writable directory");
        return;
    }
    ZUNLocalData data;
    data.setDataFormat(ZUNLocalData::kFormatDes);
    data.setFileName("ZUNUserData.txt");
    const std::string path = data.getPath();
    // DoNotOptimize keeps the otherwise unused result, so the compiler cannot drop work whose
    // outcome nobody reads.
    for (auto _ : state)
        benchmark::DoNotOptimize(data.loadFromFile(path));
}
BENCHMARK(BM_RecordLoad)->Unit(benchmark::kMicrosecond);

void BM_RecordSave(benchmark::State& state) {
    RecordFiles files;
    if (!files.ready() || !writeRecord()) {
        state.SkipWithError("no settings or no writable directory");
        return;
    }
    ZUNLocalData data;
    data.setDataFormat(ZUNLocalData::kFormatDes);
    data.setFileName("ZUNUserData.txt");
    for (auto _ : state)
        benchmark::DoNotOptimize(data.save());
}
BENCHMARK(BM_RecordSave)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
