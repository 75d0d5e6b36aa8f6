#pragma once

// What the seed programs share: they build large, deep and wide inputs in
// the shapes of real files, each a few hundred KB (the fuzz runs take inputs
// up to 1 MiB), and write one file a seed. Plain C++, no Qt: the seeds must
// not depend on the code they feed.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <string>

namespace larderwick::fuzzseeds {

inline std::string Repeat(const std::string& piece, int times)
{
    std::string out;
    out.reserve(piece.size() * size_t(times));
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

// Piece(i) for i in [0, times), joined by separator.
inline std::string Join(int times, const std::function<std::string(int)>& piece,
                        const std::string& separator = ",")
{
    std::string out;
    for (int i = 0; i < times; ++i) {
        if (i > 0)
            out += separator;
        out += piece(i);
    }
    return out;
}

// The shapes of one kind of input, by file name.
using Shapes = std::map<std::string, std::string>;

// Writes the shapes of the kind named on the command line into the folder
// named after it: `program KIND FOLDER`.
inline int WriteSeeds(int argc, char** argv, const std::map<std::string, std::function<Shapes()>>& kinds)
{
    if (argc != 3 || kinds.count(argv[1]) == 0) {
        std::fprintf(stderr, "usage: %s KIND FOLDER, KIND one of:", argv[0]);
        for (const auto& [kind, shapes] : kinds)
            std::fprintf(stderr, " %s", kind.c_str());
        std::fprintf(stderr, "\n");
        return 2;
    }
    for (const auto& [name, bytes] : kinds.at(argv[1])()) {
        const std::string path = std::string(argv[2]) + "/" + name;
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file.write(bytes.data(), std::streamsize(bytes.size()));
        file.close();
        if (!file) {
            std::fprintf(stderr, "%s: cannot write %s\n", argv[0], path.c_str());
            return 1;
        }
    }
    return 0;
}

} // namespace larderwick::fuzzseeds
