// Makes seeded, damaged copies of gauge libraries, the kinds of damage a file
// meets on its way to a panel builder's disk: flipped bits in the headers,
// random bytes in the sections, a cut-off end, words overwritten with the
// values that break size and pointer arithmetic. The same seed gives the same
// copies on every machine (std::mt19937 is fully specified, and only its raw
// output is used).
//
//   damage-library SEED COUNT OUTDIR LIBRARY...
//
// Copy i (from 1) is OUTDIR/damaged_IIII.gau, made from LIBRARY number
// (i - 1) modulo their count; a line per copy on standard output names it, its
// source and its damage.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
constexpr size_t kHeaders = 0x400;  // DOS and PE headers and the section table

Bytes readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string damage(Bytes& b, std::mt19937& random) {
    const size_t headers = b.size() < kHeaders ? b.size() : kHeaders;
    const int n = 1 + int(random() % 8);
    switch (random() % 4) {
        case 0:
            for (int i = 0; i < n; ++i) b[random() % headers] ^= uint8_t(1u << (random() % 8));
            return std::to_string(n) + " header bits flipped";
        case 1:
            for (int i = 0; i < n * 8; ++i) b[headers + random() % (b.size() - headers)] = uint8_t(random());
            return std::to_string(n * 8) + " section bytes randomised";
        case 2: {
            const size_t keep = 64 + random() % (b.size() - 64);
            b.resize(keep);
            return "cut to " + std::to_string(keep) + " bytes";
        }
        default: {
            const uint32_t values[] = {0, 0xFFFFFFFF, 0x80000000, 0x7FFFFFFF, 0x1000, uint32_t(random())};
            for (int i = 0; i < n; ++i) {
                const size_t at = (random() % (b.size() / 4)) * 4;
                const uint32_t v = values[random() % 6];
                for (int k = 0; k < 4; ++k) b[at + size_t(k)] = uint8_t(v >> (8 * k));
            }
            return std::to_string(n) + " words overwritten";
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::cerr << "usage: damage-library SEED COUNT OUTDIR LIBRARY...\n";
        return 3;
    }
    std::mt19937 random(uint32_t(std::stoul(argv[1])));
    const int count = std::stoi(argv[2]);
    const std::string out = argv[3];
    std::vector<Bytes> libraries;
    for (int i = 4; i < argc; ++i) {
        libraries.push_back(readFile(argv[i]));
        if (libraries.back().size() < 2 * kHeaders) {
            std::cerr << "damage-library: " << argv[i] << " is missing or too small to be a gauge library\n";
            return 2;
        }
    }
    for (int i = 1; i <= count; ++i) {
        const size_t from = size_t(i - 1) % libraries.size();
        Bytes b = libraries[from];
        const std::string what = damage(b, random);
        char name[32];
        std::snprintf(name, sizeof name, "damaged_%04d.gau", i);
        std::ofstream(out + "/" + name, std::ios::binary).write(reinterpret_cast<const char*>(b.data()),
                                                                  std::streamsize(b.size()));
        const std::string source = argv[4 + from];
        std::cout << name << " " << source.substr(source.find_last_of('/') + 1) << ": " << what << "\n";
    }
    return 0;
}
