// Runs a fuzz target without libFuzzer: every kept input of the corpus folder, then a
// bounded number of seeded mutations of them, so any build can replay what was found.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

// A file that cannot be opened gives an empty vector, so it is replayed as an empty input.
std::vector<std::uint8_t> readAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Makes one to four edits in place, each on the result of the one before. Every choice is drawn
// from rng, so adding or reordering a draw changes what a given seed produces from there on.
void mutate(std::vector<std::uint8_t>& bytes, std::mt19937_64& rng)
{
    static const char* const tokens[] = {"null", "true", "false", "-1", "1e309", "9223372036854775808",
        "\"\"", "{}", "[]", "0.5", "\"\\u0000\"", "-0", "18446744073709551616", "NaN"};
    const int ops = 1 + int(rng() % 4);
    for (int i = 0; i < ops; ++i) {
        // The size itself is a possible position, so insertions can also append: 5 bytes give 0 to
        // 5.
        const std::size_t at = bytes.empty() ? 0 : rng() % (bytes.size() + 1);
        switch (rng() % 5) {
        case 0: // flip a byte
            if (!bytes.empty())
                bytes[rng() % bytes.size()] ^= std::uint8_t(1u << (rng() % 8));
            break;
        case 1: // delete a run
            if (!bytes.empty()) {
                const std::size_t from = rng() % bytes.size();
                // The run stops at the end of the input: with 10 bytes, a start of 8 and a drawn
                // length of 5, two bytes go.
                const std::size_t len = std::min<std::size_t>(1 + rng() % 16, bytes.size() - from);
                bytes.erase(bytes.begin() + std::ptrdiff_t(from), bytes.begin() + std::ptrdiff_t(from + len));
            }
            break;
        case 2: { // insert a token
            const char* token = tokens[rng() % std::size(tokens)];
            bytes.insert(bytes.begin() + std::ptrdiff_t(at), token, token + std::strlen(token));
            break;
        }
        case 3: // duplicate a run
            if (!bytes.empty()) {
                const std::size_t from = rng() % bytes.size();
                const std::size_t len = std::min<std::size_t>(1 + rng() % 32, bytes.size() - from);
                // Copied out first, because a vector must not be given iterators into itself to
                // insert.
                std::vector<std::uint8_t> run(bytes.begin() + std::ptrdiff_t(from), bytes.begin() + std::ptrdiff_t(from + len));
                bytes.insert(bytes.begin() + std::ptrdiff_t(at), run.begin(), run.end());
            }
            break;
        default: // random byte
            bytes.insert(bytes.begin() + std::ptrdiff_t(at), std::uint8_t(rng()));
            break;
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::filesystem::path> inputs;
    long mutations = 0;
    unsigned long long seed = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // rfind from position 0 can match only at the start, which makes it a prefix test; 12 is
        // the length of the option's text, so the number begins there.
        if (arg.rfind("--mutations=", 0) == 0) {
            mutations = std::strtol(arg.c_str() + 12, nullptr, 10);
        } else if (arg.rfind("--seed=", 0) == 0) {
            seed = std::strtoull(arg.c_str() + 7, nullptr, 10);
        } else if (std::filesystem::is_directory(arg)) {
            for (const auto& entry : std::filesystem::directory_iterator(arg))
                if (entry.is_regular_file())
                    inputs.push_back(entry.path());
        } else {
            inputs.emplace_back(arg);
        }
    }
    // Directory order is unspecified, and the generator picks inputs by index, so a seed repeats
    // its run only when the order is fixed.
    std::sort(inputs.begin(), inputs.end());

    std::vector<std::vector<std::uint8_t>> corpus;
    for (const auto& path : inputs) {
        corpus.push_back(readAll(path));
        LLVMFuzzerTestOneInput(corpus.back().data(), corpus.back().size());
    }
    // One empty input keeps the modulo below from dividing by zero; the printed count still comes
    // from inputs.
    if (corpus.empty())
        corpus.emplace_back();

    std::mt19937_64 rng(seed);
    for (long i = 0; i < mutations; ++i) {
        // A fresh copy each time, so edits never pile up in the corpus.
        std::vector<std::uint8_t> bytes = corpus[rng() % corpus.size()];
        mutate(bytes, rng);
        LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    }
    std::printf("replayed %zu kept inputs and %ld mutations\n", inputs.size(), mutations);
    return 0;
}
