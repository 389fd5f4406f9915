// Writes the coach figure's model (binary glTF) to the path given.
#include <cstdio>

#include "platform/foundation/AtomicFile.h"
#include "tools/headgen/GlbWriter.h"
#include "tools/headgen/HeadModel.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.glb\n", argv[0]);
        return 2;
    }
    const auto model = nulva::headgen::HeadModel::build();
    // The whole GLB is built in memory before the path is touched. A failed write exits with 1,
    // which keeps it apart from the 2 for wrong usage.
    const auto result = platform::writeFileAtomically(argv[1], nulva::headgen::writeGlb(model));
    if (!result) {
        std::fprintf(stderr, "headgen: cannot write %s: %s\n", argv[1], result.error.c_str());
        return 1;
    }
    return 0;
}
