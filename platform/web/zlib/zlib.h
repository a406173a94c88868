// The part of zlib's interface that bilex-tool's dictionary readers use, for the page's build,
// which has no zlib. The page inflates every compressed file the user picks with the browser's
// own DecompressionStream before the tool runs, so the tool reads plain files only: the gz*
// calls read a plain file as it stands, and deflate and inflate refuse to start.
#pragma once
#include <cstdint>
#include <cstdio>

using Bytef = unsigned char;
using uInt = unsigned int;
using uLong = unsigned long;
using z_off_t = long;

constexpr int Z_OK = 0;
constexpr int Z_STREAM_END = 1;
constexpr int Z_STREAM_ERROR = -2;
constexpr int Z_BUF_ERROR = -5;
constexpr int Z_SYNC_FLUSH = 2;
constexpr int Z_FULL_FLUSH = 3;
constexpr int Z_FINISH = 4;
constexpr int Z_DEFLATED = 8;
constexpr int Z_DEFAULT_COMPRESSION = -1;
constexpr int Z_DEFAULT_STRATEGY = 0;

struct z_stream {
  Bytef* next_in = nullptr;
  uInt avail_in = 0;
  Bytef* next_out = nullptr;
  uInt avail_out = 0;
};

int deflateInit2(z_stream* stream, int level, int method, int window_bits, int memory_level,
                 int strategy);
int deflate(z_stream* stream, int flush);
int deflateEnd(z_stream* stream);
int inflateInit2(z_stream* stream, int window_bits);
int inflate(z_stream* stream, int flush);
int inflateEnd(z_stream* stream);
uLong crc32(uLong crc, const Bytef* bytes, uInt size);

// A plain file read through the gz* calls.
struct PlainGzFile {
  FILE* file = nullptr;
  bool failed = false;
};
using gzFile = PlainGzFile*;

gzFile gzopen(const char* path, const char* mode);
int gzbuffer(gzFile file, unsigned size);
int gzread(gzFile file, void* out, unsigned size);
z_off_t gzseek(gzFile file, z_off_t offset, int whence);
z_off_t gztell(gzFile file);
const char* gzerror(gzFile file, int* code);
int gzclose(gzFile file);
