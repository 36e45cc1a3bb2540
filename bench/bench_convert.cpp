// The converter over 200 ANSI files of 80 x 50 cells to PNG: one run on every core, one run on one
// thread (the per-file cost), and the Debian package ansilove run over the same files one after another,
// as a user's script would call it, as the yardstick.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

// Times external converters on one shared set of generated files. The first benchmark to call
// corpus() makes it write the input files; each benchmark then builds command lines from their
// paths and passes them to run(), which starts a child process and waits for it, so process
// start-up is part of every measurement. convertAll hands all files to one process, while the
// ansilove loop starts one process per file. Both turn the measured time into the same ms_per_file
// counter, so the results compare directly.
extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kFiles = 200;
constexpr int kRows = 50;

// One ANSI picture: 80 cells a row, colour changes every few cells, a cursor move now and then.
std::string ansiPicture(std::mt19937& random) {
    std::string out = "\x1b[0m";
    for (int y = 0; y < kRows; ++y) {
        int x = 0;
        while (x < 80) {
            // Clipped so that a row never exceeds 80 cells: at x = 77 a roll of 8 becomes 3.
            const int run = std::min(80 - x, 1 + static_cast<int>(random() % 8));
            // A move may not end the row, so the last cell of each row is always a written
            // character.
            if (random() % 10 == 0 && run < 80 - x) {
                out += "\x1b[" + std::to_string(run) + "C";
            } else {
                out += "\x1b[" + std::string(random() % 2 ? "1;" : "0;") + std::to_string(30 + random() % 8) + ";" +
                       std::to_string(40 + random() % 8) + "m";
                for (int i = 0; i < run; ++i) out += static_cast<char>(random() % 2 ? 0xB0 + random() % 3 : 'A' + random() % 26);
            }
            x += run;
        }
        out += "\r\n";
    }
    return out;
}

struct Corpus {
    fs::path dir;
    std::vector<std::string> files;
    Corpus() {
        dir = fs::temp_directory_path() / ("velmora_bench_convert_" + std::to_string(::getpid()));
        fs::create_directories(dir / "in");
        // The fixed seed gives the same pictures on every run, so timings stay comparable.
        std::mt19937 random(20);
        for (int i = 0; i < kFiles; ++i) {
            const fs::path file = dir / "in" / ("art" + std::to_string(i) + ".ans");
            // The temporary stream closes at the end of this statement, so the file is complete
            // before a converter reads it.
            std::ofstream(file, std::ios::binary) << ansiPicture(random);
            files.push_back(file.string());
        }
    }
    ~Corpus() {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
};

Corpus& corpus() {
    static Corpus c;
    return c;
}

bool run(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    // These pointers borrow from args, which must stay unchanged until the spawn call returns.
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // Looks the program up in PATH when its name has no slash, and returns the error number
    // instead of setting errno.
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return false;
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal counts as a failure, as does a nonzero exit code.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void convertAll(benchmark::State& state, int threads) {
    Corpus& c = corpus();
    const fs::path out = c.dir / ("out" + std::to_string(threads));
    std::vector<std::string> args{VELMORA_CONVERT_EXE, "--quiet", "--force", "--to", "png", "-j",
                                  std::to_string(threads), "--out-dir", out.string()};
    args.insert(args.end(), c.files.begin(), c.files.end());
    for (auto _ : state) {
        if (!run(args)) state.SkipWithError("velmora-convert failed");
    }
    // The inverted rate is seconds / (iterations * 0.2): one iteration of 2 s gives 2 / 0.2 = 10
    // ms per file.
    state.counters["ms_per_file"] =
        benchmark::Counter(static_cast<double>(kFiles) / 1000.0,
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_ConvertOnAllCores(benchmark::State& state) {
    const unsigned cores = std::thread::hardware_concurrency();
    // hardware_concurrency() may return 0 when the count is unknown.
    convertAll(state, static_cast<int>(cores > 0 ? cores : 1));
}

void BM_ConvertOnOneThread(benchmark::State& state) { convertAll(state, 1); }

void BM_AnsiloveOneAfterAnother(benchmark::State& state) {
    Corpus& c = corpus();
    const fs::path out = c.dir / "ansilove";
    fs::create_directories(out);
    for (auto _ : state) {
        for (const std::string& file : c.files) {
            const std::string png = (out / fs::path(file).filename()).string() + ".png";
            if (!run({"ansilove", "-q", "-o", png, file})) {
                state.SkipWithError("ansilove failed (is the Debian package installed?)");
                break;
            }
        }
    }
    state.counters["ms_per_file"] =
        benchmark::Counter(static_cast<double>(kFiles) / 1000.0,
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace

// Wall time is needed because the work happens in child processes, whose CPU time the benchmark's
// own thread does not show.
BENCHMARK(BM_ConvertOnAllCores)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_ConvertOnOneThread)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_AnsiloveOneAfterAnother)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK_MAIN();
