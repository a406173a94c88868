// Dictionary texts as the desktop dictionary programs keep them: a gzip file made of deflate
// chunks that each start afresh, with a table of the chunks' sizes in the gzip header (the "RA"
// extra field of dictzip), so that a reader inflates only the chunk that holds the text it wants.
// The reading side also takes a plain file and a gzip file without the table.
#pragma once
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

// The text of every chunk but the last; dictzip's own length, which keeps a chunk's deflate
// output under the 65,535 bytes that the table can hold even for text that does not compress.
constexpr uint32_t kDictzipChunkLength = 58315;

struct DictzipWriter {
  FILE* out = nullptr;     // the .dz file, written whole by dictzip_finish
  FILE* chunks = nullptr;  // the chunks deflated so far, which the header must precede
  z_stream stream = {};
  bool stream_open = false;
  std::string pending;  // text of the chunk being filled
  std::vector<uint16_t> chunk_sizes;
  uint32_t crc = 0;
  uint64_t total = 0;
  std::string error;  // why a call failed
};

// Starts a .dz file on `out`, which the writer does not close.
bool dictzip_begin(DictzipWriter& writer, FILE* out);
bool dictzip_write(DictzipWriter& writer, std::string_view text);
// Deflates the last chunk and writes the whole file: header with the chunk table, the chunks,
// the gzip trailer. The writer is closed either way.
bool dictzip_finish(DictzipWriter& writer);
void dictzip_abandon(DictzipWriter& writer);

// A dictionary text file read by offsets into its text: a .dz with its table is read a chunk at
// a time; any other gzip file, or a plain one, through zlib's stream, which reads forward cheaply
// and starts again from the beginning for a read further back.
struct DictText {
  std::string name;
  FILE* file = nullptr;  // the .dz with a table
  uint32_t chunk_length = 0;
  std::vector<uint64_t> chunk_starts;  // file offset of each chunk, and of the end of the last
  int64_t cached_chunk = -1;
  std::string chunk_text;
  gzFile stream = nullptr;  // every other file
  // The text read last from the stream, which headwords that share it ask for again: read
  // anew, it would take a gzip stream back to its start.
  uint64_t last_offset = UINT64_MAX;
  std::string last_text;
};

// False, with the reason in `error`, when the file does not open or its header is damaged.
bool dict_text_open(DictText& text, const std::string& path, std::string& error);
// The `size` bytes of text at `offset`; false, with the reason, when they are not all there.
bool dict_text_read(DictText& text, uint64_t offset, uint32_t size, std::string& out,
                    std::string& error);
void dict_text_close(DictText& text);

// A file read forward, plain or gzip, through zlib's stream with a buffer of its own.
struct ByteStream {
  gzFile file = nullptr;
  std::vector<char> buffer;
  size_t at = 0;
  size_t end = 0;
  bool failed = false;  // a read error or damaged compressed data, not the end
  uint64_t offset = 0;  // bytes taken so far
};
bool byte_stream_open(ByteStream& stream, const std::string& path, std::string& error);
// The next byte, or -1 at the end (or on a failure, which `failed` tells).
int byte_stream_get(ByteStream& stream);
// The next `size` bytes; false when the file ends first.
bool byte_stream_read(ByteStream& stream, char* out, size_t size);
void byte_stream_close(ByteStream& stream);
