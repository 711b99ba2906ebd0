// make-swf OUT [FRAMES_PER_SECOND [RRGGBB...]]: writes a colour movie (one
// solid colour per frame, see swf_writer.h) for sample books and by hand
// checks; without colours it writes the default four frames.
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "swf_writer/swf_writer.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: make-swf OUT [FRAMES_PER_SECOND [RRGGBB...]]\n");
    return 2;
  }
  lumeno::swf::ColourMoviePlan plan;
  if (argc > 2) plan.framesPerSecond = std::atoi(argv[2]);
  if (argc > 3) {
    plan.frameColours.clear();
    for (int i = 3; i < argc; ++i) plan.frameColours.push_back(uint32_t(std::strtoul(argv[i], nullptr, 16)));
  }
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  const std::string movie = lumeno::swf::WriteColourMovie(plan);
  out.write(movie.data(), std::streamsize(movie.size()));
  if (!out.flush()) {
    std::fprintf(stderr, "make-swf: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
