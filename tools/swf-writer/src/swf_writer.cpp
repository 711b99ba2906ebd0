// Writes the colour movies of swf_writer.h.  Only the handful of SWF records
// such a movie needs are written: SetBackgroundColor, DefineShape,
// RemoveObject2, PlaceObject2, DoAction, ShowFrame and End.
#include "swf_writer/swf_writer.h"

#include <lzma.h>
#include <zlib.h>

#include <algorithm>
#include <stdexcept>

namespace lumeno::swf {
namespace {

constexpr int32_t kTwipsPerPixel = 20;
constexpr uint16_t kDepth = 1;

enum TagCode : uint16_t {
  kEnd = 0,
  kShowFrame = 1,
  kDefineShape = 2,
  kSetBackgroundColor = 9,
  kDoAction = 12,
  kPlaceObject2 = 26,
  kRemoveObject2 = 28,
};

// Bit fields are written most significant bit first and padded to a byte.
class BitWriter {
 public:
  void put(uint32_t value, int bits) {
    for (int bit = bits - 1; bit >= 0; --bit) {
      current_ = uint8_t(current_ << 1 | ((value >> bit) & 1));
      if (++used_ == 8) flushByte();
    }
  }
  void putSigned(int32_t value, int bits) { put(uint32_t(value) & ((1u << bits) - 1), bits); }
  std::string finish() {
    if (used_ > 0) {
      current_ = uint8_t(current_ << (8 - used_));
      flushByte();
    }
    return std::move(bytes_);
  }

 private:
  void flushByte() {
    bytes_.push_back(char(current_));
    current_ = 0;
    used_ = 0;
  }
  std::string bytes_;
  uint8_t current_ = 0;
  int used_ = 0;
};

// Bits a signed field needs to hold every value.
int signedBits(std::initializer_list<int32_t> values) {
  int bits = 1;
  for (int32_t value : values) {
    const uint32_t magnitude = uint32_t(value < 0 ? -value : value);
    int needed = 1;
    while ((magnitude >> (needed - 1)) != 0) ++needed;
    bits = std::max(bits, needed + 1);
  }
  return bits;
}

void putU16(std::string& out, uint32_t value) {
  out.push_back(char(value & 0xff));
  out.push_back(char((value >> 8) & 0xff));
}

void putU32(std::string& out, uint32_t value) {
  putU16(out, value & 0xffff);
  putU16(out, value >> 16);
}

void putRgb(std::string& out, uint32_t colour) {
  out.push_back(char((colour >> 16) & 0xff));
  out.push_back(char((colour >> 8) & 0xff));
  out.push_back(char(colour & 0xff));
}

std::string rect(int32_t width, int32_t height) {
  const int bits = signedBits({width, height});
  BitWriter writer;
  writer.put(uint32_t(bits), 5);
  writer.putSigned(0, bits);
  writer.putSigned(width, bits);
  writer.putSigned(0, bits);
  writer.putSigned(height, bits);
  return writer.finish();
}

void putTag(std::string& out, uint16_t code, const std::string& body) {
  if (body.size() < 0x3f) {
    putU16(out, uint32_t(code) << 6 | uint32_t(body.size()));
  } else {
    putU16(out, uint32_t(code) << 6 | 0x3f);
    putU32(out, uint32_t(body.size()));
  }
  out += body;
}

// A shape that fills (0, 0)-(width, height) twips with one colour.
std::string defineShape(uint16_t id, int32_t width, int32_t height, uint32_t colour) {
  std::string body;
  putU16(body, id);
  body += rect(width, height);
  body.push_back(1);  // one fill style
  body.push_back(0);  // solid
  putRgb(body, colour);
  body.push_back(0);  // no line styles
  BitWriter records;
  records.put(1, 4);  // fill style index bits
  records.put(0, 4);  // line style index bits
  // Style change: move to the origin, fill style 1 on the right of the edges.
  records.put(0, 1);
  records.put(0, 1);  // new styles
  records.put(0, 1);  // line style
  records.put(1, 1);  // fill style 1
  records.put(0, 1);  // fill style 0
  records.put(1, 1);  // move to
  records.put(1, 5);
  records.putSigned(0, 1);
  records.putSigned(0, 1);
  records.put(1, 1);
  const int bits = signedBits({width, height});
  auto edge = [&](bool vertical, int32_t delta) {
    records.put(1, 1);  // edge
    records.put(1, 1);  // straight
    records.put(uint32_t(bits - 2), 4);
    records.put(0, 1);  // not a general line
    records.put(vertical ? 1 : 0, 1);
    records.putSigned(delta, bits);
  };
  edge(false, width);
  edge(true, height);
  edge(false, -width);
  edge(true, -height);
  records.put(0, 6);  // end of shape
  body += records.finish();
  return body;
}

std::string placeObject(uint16_t id) {
  std::string body;
  body.push_back(char(0x02 | 0x04));  // has character, has matrix
  putU16(body, kDepth);
  putU16(body, id);
  body.push_back(0);  // identity matrix: no scale, no rotation, no translation bits
  return body;
}

// The frame's actions: loading another movie into level 0, then stopping.
std::string frameActions(bool stops, const std::string& replacedBy) {
  std::string actions;
  if (!replacedBy.empty()) {
    std::string target = replacedBy;
    target.push_back(0);
    target += "_level0";
    target.push_back(0);
    actions.push_back(char(0x83));  // GetURL
    putU16(actions, uint32_t(target.size()));
    actions += target;
  }
  if (stops) actions.push_back(0x07);  // Stop
  actions.push_back(0);  // end of actions
  return actions;
}

std::string zlibPacked(const std::string& body) {
  uLongf size = compressBound(uLong(body.size()));
  std::string packed(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(body.data()),
                uLong(body.size()), Z_BEST_COMPRESSION) != Z_OK)
    throw std::runtime_error("zlib refused the movie");
  packed.resize(size);
  return packed;
}

// A movie's LZMA form: the packed size, the five property bytes, the data
// (the LZMA-alone header without its eight size bytes).
std::string lzmaPacked(const std::string& body) {
  lzma_options_lzma options;
  lzma_lzma_preset(&options, 1);
  options.dict_size = uint32_t(1) << 16;  // tiny movies: a small window keeps packing quick
  lzma_stream stream = LZMA_STREAM_INIT;
  if (lzma_alone_encoder(&stream, &options) != LZMA_OK) throw std::runtime_error("no LZMA encoder");
  std::string alone(body.size() + body.size() / 2 + 1024, '\0');
  stream.next_in = reinterpret_cast<const uint8_t*>(body.data());
  stream.avail_in = body.size();
  stream.next_out = reinterpret_cast<uint8_t*>(alone.data());
  stream.avail_out = alone.size();
  const lzma_ret result = lzma_code(&stream, LZMA_FINISH);
  alone.resize(alone.size() - stream.avail_out);
  lzma_end(&stream);
  if (result != LZMA_STREAM_END) throw std::runtime_error("LZMA refused the movie");
  std::string packed;
  putU32(packed, uint32_t(alone.size() - 13));
  packed += alone.substr(0, 5);
  packed += alone.substr(13);
  return packed;
}

}  // namespace

std::string PackMovie(const std::string& movie, Packing packing) {
  const std::string body = movie.substr(8);
  std::string packed = movie.substr(0, 8);
  packed[0] = packing == Packing::kZlib ? 'C' : 'Z';
  packed += packing == Packing::kZlib ? zlibPacked(body) : lzmaPacked(body);
  return packed;
}

std::string WriteColourMovie(const ColourMoviePlan& plan) {
  const int32_t width = plan.width * kTwipsPerPixel;
  const int32_t height = plan.height * kTwipsPerPixel;
  std::string tags;
  putTag(tags, kSetBackgroundColor, [&] {
    std::string body;
    putRgb(body, plan.frameColours.empty() ? 0xffffff : plan.frameColours.front());
    return body;
  }());
  for (size_t frame = 0; frame < plan.frameColours.size(); ++frame) {
    const uint16_t id = uint16_t(frame + 1);
    putTag(tags, kDefineShape, defineShape(id, width, height, plan.frameColours[frame]));
    if (frame > 0) {
      std::string depth;
      putU16(depth, kDepth);
      putTag(tags, kRemoveObject2, depth);
    }
    putTag(tags, kPlaceObject2, placeObject(id));
    const bool stops = std::find(plan.stoppingFrames.begin(), plan.stoppingFrames.end(), int32_t(frame + 1)) !=
                       plan.stoppingFrames.end();
    const std::string replacedBy = frame == 0 ? plan.replacedBy : std::string();
    if (stops || !replacedBy.empty()) putTag(tags, kDoAction, frameActions(stops, replacedBy));
    putTag(tags, kShowFrame, {});
  }
  putTag(tags, kEnd, {});

  std::string movie = "FWS";
  movie.push_back(8);  // version
  std::string header = rect(width, height);
  header.push_back(0);  // frame rate, 8.8 fixed point: fraction, then whole frames
  header.push_back(char(std::clamp(plan.framesPerSecond, 1, 255)));
  putU16(header, uint32_t(plan.frameColours.size()));
  putU32(movie, uint32_t(8 + header.size() + tags.size()));
  movie += header;
  movie += tags;
  return movie;
}

}  // namespace lumeno::swf
