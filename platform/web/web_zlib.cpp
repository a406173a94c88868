// Plain files through zlib's gz* calls for the page's bilex-tool (see zlib/zlib.h).
#include <cerrno>
#include <cstring>

#include "platform/web/zlib/zlib.h"

// Compression and inflation refuse without touching the stream; the two End calls still return
// Z_OK, so cleanup after a refusal reports no error.
int deflateInit2(z_stream*, int, int, int, int, int) {
  return Z_STREAM_ERROR;
}
int deflate(z_stream*, int) {
  return Z_STREAM_ERROR;
}
int deflateEnd(z_stream*) {
  return Z_OK;
}
int inflateInit2(z_stream*, int) {
  return Z_STREAM_ERROR;
}
int inflate(z_stream*, int) {
  return Z_STREAM_ERROR;
}
int inflateEnd(z_stream*) {
  return Z_OK;
}
// The bytes are ignored: a sum started at 0 stays 0.
uLong crc32(uLong crc, const Bytef*, uInt) {
  return crc;
}

// The caller owns the handle until gzclose deletes it.
gzFile gzopen(const char* path, const char* mode) {
  FILE* file = std::fopen(path, mode);
  if (file == nullptr) return nullptr;
  return new PlainGzFile{file, false};
}

int gzbuffer(gzFile, unsigned) {
  return 0;
}

int gzread(gzFile file, void* out, unsigned size) {
  const size_t got = std::fread(out, 1, size, file->file);
  // A short count alone is just the file's end: with 10 bytes left, asking for 64 returns 10, then
  // 0.
  if (got < size && std::ferror(file->file)) {
    file->failed = true;
    return -1;
  }
  return static_cast<int>(got);
}

z_off_t gzseek(gzFile file, z_off_t offset, int whence) {
  if (std::fseek(file->file, offset, whence) != 0) {
    file->failed = true;
    return -1;
  }
  return std::ftell(file->file);
}

z_off_t gztell(gzFile file) {
  return std::ftell(file->file);
}

// The failed flag is never cleared, so an earlier failure still shows after later successful
// calls.
const char* gzerror(gzFile file, int* code) {
  *code = file->failed ? -1 : 0;
  return file->failed ? std::strerror(EIO) : "";
}

int gzclose(gzFile file) {
  const int result = std::fclose(file->file);
  delete file;
  return result == 0 ? Z_OK : -1;
}
