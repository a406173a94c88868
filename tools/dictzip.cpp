/*
 * Writes text as a dictzip file, reads pieces of text back by offset, and reads files from front
 * to back byte by byte. The writer runs begin, write, finish: chunks are deflated into a temporary
 * file while their sizes collect, and finish puts the header with the size table ahead of them.
 * The reader looks for such a table when it opens a file; with one it inflates just the chunks a
 * request touches, without one it reads through zlib's gz functions. The byte stream is separate
 * and shares no state with either.
 */
#include "tools/dictzip.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// The table's sizes are 16-bit, and so is the extra field that holds it: 10 bytes of its own and
// two for each chunk.
constexpr size_t kMostChunks = (65535 - 10) / 2;
// Room for one chunk's deflate output, which the chunk length keeps under 65,535.
constexpr size_t kChunkOutput = 65536;

// Low byte first, and bits above the sixteenth are dropped: 0x1234 becomes 34 12.
void put_le16(std::string& out, uint32_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>((value >> 8) & 0xFF);
}

void put_le32(std::string& out, uint32_t value) {
  put_le16(out, value & 0xFFFF);
  put_le16(out, value >> 16);
}

uint32_t le16(const unsigned char* bytes) {
  return static_cast<uint32_t>(bytes[0] | (bytes[1] << 8));
}

// Deflates one chunk, flushed to a byte boundary with the window cleared so that it inflates on
// its own; or, with `end`, the empty last block that ends the stream, which follows the last
// chunk outside the table, as dictzip writes it (dictd stops at a chunk that ends the stream).
bool deflate_chunk(DictzipWriter& writer, const char* text, size_t size, bool end) {
  unsigned char output[kChunkOutput];
  writer.stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text));
  writer.stream.avail_in = static_cast<uInt>(size);
  writer.stream.next_out = output;
  writer.stream.avail_out = sizeof output;
  const int result = deflate(&writer.stream, end ? Z_FINISH : Z_FULL_FLUSH);
  // A flush that fills the output to its last byte may have more waiting, so it counts as failed;
  // the end block must reach Z_STREAM_END in its single call.
  const bool done = end ? result == Z_STREAM_END : result == Z_OK && writer.stream.avail_out > 0;
  if (!done || writer.stream.avail_in != 0) {
    writer.error = "deflate failed";
    return false;
  }
  const size_t produced = sizeof output - writer.stream.avail_out;
  // The count is tested before the push, so the table holds at most 32,762 chunks; XLEN is then 10
  // + 65,524 = 65,534, which still fits 16 bits.
  if (!end && (produced > 65535 || writer.chunk_sizes.size() >= kMostChunks)) {
    writer.error = "the text is too large for dictzip's chunk table";
    return false;
  }
  if (!end) writer.chunk_sizes.push_back(static_cast<uint16_t>(produced));
  // Deflated chunks wait in the temporary file because the table stands before them in the
  // finished file and its sizes are complete after the last chunk.
  if (std::fwrite(output, 1, produced, writer.chunks) != produced) {
    writer.error = std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace

bool dictzip_begin(DictzipWriter& writer, FILE* out) {
  writer = DictzipWriter{};
  writer.out = out;
  writer.chunks = std::tmpfile();
  if (writer.chunks == nullptr) {
    writer.error = std::strerror(errno);
    return false;
  }
  // Negative window bits ask for raw deflate without zlib's own header and checksum, since
  // dictzip_finish writes the gzip header and trailer itself.
  if (deflateInit2(&writer.stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) !=
      Z_OK) {
    writer.error = "deflate could not start";
    dictzip_abandon(writer);
    return false;
  }
  writer.stream_open = true;
  writer.crc = static_cast<uint32_t>(crc32(0, nullptr, 0));
  return true;
}

// Cuts chunks by length alone, whatever the sizes of the calls; a rest shorter than a chunk stays
// in `pending` for the next call or for dictzip_finish. After false, `pending` still holds chunks
// already deflated, so writing must not go on.
bool dictzip_write(DictzipWriter& writer, std::string_view text) {
  writer.crc = static_cast<uint32_t>(crc32(writer.crc, reinterpret_cast<const Bytef*>(text.data()),
                                           static_cast<uInt>(text.size())));
  writer.total += text.size();
  writer.pending.append(text);
  size_t done = 0;
  while (writer.pending.size() - done >= kDictzipChunkLength) {
    if (!deflate_chunk(writer, writer.pending.data() + done, kDictzipChunkLength, false))
      return false;
    done += kDictzipChunkLength;
  }
  writer.pending.erase(0, done);
  return true;
}

// Leaves the writer released whether it succeeds or not, but does not close `out`, which stays the
// caller's. The table gets at least one chunk.
bool dictzip_finish(DictzipWriter& writer) {
  // The text left is the last chunk (an empty text is one empty chunk).
  bool ok = writer.pending.empty() && !writer.chunk_sizes.empty()
                ? true
                : deflate_chunk(writer, writer.pending.data(), writer.pending.size(), false);
  ok = ok && deflate_chunk(writer, nullptr, 0, true);
  if (ok) {
    const size_t count = writer.chunk_sizes.size();
    // The gzip magic, method 8 (deflate) and the flag for an extra field, with no time, name or
    // comment; the table follows directly. With 3 chunks, LEN is 6 + 6 = 12 and XLEN is 16, four
    // more for "RA" and LEN itself.
    std::string header = {'\x1f', '\x8b', '\x08', '\x04', 0, 0, 0, 0, '\x02', '\x03'};
    put_le16(header, static_cast<uint32_t>(10 + 2 * count));  // XLEN
    header += "RA";
    put_le16(header, static_cast<uint32_t>(6 + 2 * count));  // LEN
    put_le16(header, 1);                                     // VER
    put_le16(header, kDictzipChunkLength);
    put_le16(header, static_cast<uint32_t>(count));
    for (uint16_t size : writer.chunk_sizes) put_le16(header, size);
    ok = std::fwrite(header.data(), 1, header.size(), writer.out) == header.size();
    // Besides going back to the start, this is the repositioning that C requires between writing a
    // stream and reading it.
    std::rewind(writer.chunks);
    char buffer[65536];
    size_t got = 0;
    while (ok && (got = std::fread(buffer, 1, sizeof buffer, writer.chunks)) > 0)
      ok = std::fwrite(buffer, 1, got, writer.out) == got;
    // A read of 0 bytes ends the loop both at the end and on an error; only ferror tells them
    // apart.
    ok = ok && !std::ferror(writer.chunks);
    std::string trailer;
    put_le32(trailer, writer.crc);
    // gzip stores the text's length modulo 2^32, so a text of 4 GiB and 5 bytes is recorded as 5.
    put_le32(trailer, static_cast<uint32_t>(writer.total & 0xFFFFFFFFu));
    ok = ok && std::fwrite(trailer.data(), 1, trailer.size(), writer.out) == trailer.size();
    if (!ok) writer.error = std::strerror(errno);
  }
  dictzip_abandon(writer);
  return ok;
}

// Keeps `error` and `out` as they are. The flag and pointer are cleared, so a second call finds
// nothing to release.
void dictzip_abandon(DictzipWriter& writer) {
  if (writer.stream_open) deflateEnd(&writer.stream);
  writer.stream_open = false;
  if (writer.chunks != nullptr) std::fclose(writer.chunks);
  writer.chunks = nullptr;
}

namespace {

// Reads the gzip header up to the deflate data; finds the chunk table when there is one.
bool read_header(DictText& text, std::string& error) {
  unsigned char fixed[10];
  if (std::fread(fixed, 1, 10, text.file) != 10 || fixed[0] != 0x1f || fixed[1] != 0x8b)
    return true;  // no gzip file: read as it stands
  const int flags = fixed[3];
  if (fixed[2] != 8 || (flags & 0x04) == 0) return true;  // no extra field, so no table
  unsigned char length_bytes[2];
  if (std::fread(length_bytes, 1, 2, text.file) != 2) {
    error = "damaged gzip header";
    return false;
  }
  std::vector<unsigned char> extra(le16(length_bytes));
  if (std::fread(extra.data(), 1, extra.size(), text.file) != extra.size()) {
    error = "damaged gzip header";
    return false;
  }
  for (size_t at = 0; at + 4 <= extra.size();) {
    const size_t length = le16(&extra[at + 2]);
    // A subfield that claims to run past the extra field ends the search, and the file is read as
    // one without a table.
    if (at + 4 + length > extra.size()) break;
    if (extra[at] == 'R' && extra[at + 1] == 'A' && length >= 6 && le16(&extra[at + 4]) == 1) {
      const unsigned char* table = &extra[at + 4];
      const uint32_t count = le16(table + 4);
      // The sizes must fit inside the subfield, and a chunk length of 0 would make dict_text_read
      // divide by zero.
      if (6 + 2 * static_cast<size_t>(count) > length || le16(table + 2) == 0) {
        error = "damaged dictzip chunk table";
        return false;
      }
      text.chunk_length = le16(table + 2);
      uint64_t start = 0;
      for (uint32_t i = 0; i < count; ++i) {
        text.chunk_starts.push_back(start);
        start += le16(table + 6 + 2 * i);
      }
      // One entry more than there are chunks, so that each chunk's size is the difference of two
      // neighbours: sizes 100 and 80 give 0, 100, 180.
      text.chunk_starts.push_back(start);
      break;
    }
    at += 4 + length;
  }
  if (text.chunk_starts.empty()) return true;
  // The name and comment end with a zero byte; a header checksum is two bytes.
  for (int field : {0x08, 0x10}) {
    // The name stands before the comment in a gzip header, so the fields must be skipped in this
    // order.
    if ((flags & field) == 0) continue;
    int c = 0;
    while ((c = std::fgetc(text.file)) != 0 && c != EOF) {
    }
    if (c == EOF) {
      error = "damaged gzip header";
      return false;
    }
  }
  if ((flags & 0x02) != 0 && std::fseek(text.file, 2, SEEK_CUR) != 0) {
    error = "damaged gzip header";
    return false;
  }
  const long data_start = std::ftell(text.file);
  // The starts counted from the first deflate byte become file positions: with data at 50, the
  // starts 0, 100, 180 become 50, 150, 230.
  for (uint64_t& start : text.chunk_starts) start += static_cast<uint64_t>(data_start);
  return true;
}

// Keeps one inflated chunk in `chunk_text`, so neighbouring short texts don't inflate it again.
// `chunk` must be below the number of chunks, because the entry after it is read too;
// dict_text_read checks that.
bool inflate_chunk(DictText& text, size_t chunk, std::string& error) {
  if (static_cast<int64_t>(chunk) == text.cached_chunk) return true;
  const uint64_t start = text.chunk_starts[chunk];
  const size_t size = static_cast<size_t>(text.chunk_starts[chunk + 1] - start);
  std::vector<unsigned char> packed(size);
  if (fseeko(text.file, static_cast<off_t>(start), SEEK_SET) != 0 ||
      std::fread(packed.data(), 1, size, text.file) != size) {
    error = "the file ends inside its chunk " + std::to_string(chunk + 1);
    return false;
  }
  text.chunk_text.resize(text.chunk_length);
  z_stream stream = {};
  bool ok = inflateInit2(&stream, -15) == Z_OK;
  if (ok) {
    stream.next_in = packed.data();
    stream.avail_in = static_cast<uInt>(size);
    stream.next_out = reinterpret_cast<Bytef*>(text.chunk_text.data());
    stream.avail_out = text.chunk_length;
    const int result = inflate(&stream, Z_SYNC_FLUSH);
    // A chunk of size 0 in the table gives inflate nothing to work on, which it reports as
    // Z_BUF_ERROR; that is taken as empty text.
    ok = result == Z_OK || result == Z_STREAM_END || (result == Z_BUF_ERROR && size == 0);
    // The last chunk may hold less than a full chunk length; the shortened size is what
    // dict_text_read checks against.
    text.chunk_text.resize(text.chunk_length - stream.avail_out);
    inflateEnd(&stream);
  }
  if (!ok) {
    // `chunk_text` is already overwritten here, so the earlier chunk's number must no longer vouch
    // for it. The failed read above leaves the cache valid.
    text.cached_chunk = -1;
    error = "damaged compressed text in chunk " + std::to_string(chunk + 1);
    return false;
  }
  text.cached_chunk = static_cast<int64_t>(chunk);
  return true;
}

}  // namespace

// Afterwards either `file` is open, for a file with a chunk table, or `stream`, for all others;
// dict_text_read chooses its way by that. gzopen passes a file that isn't gzip through unchanged.
bool dict_text_open(DictText& text, const std::string& path, std::string& error) {
  text = DictText{};
  text.name = path;
  text.file = std::fopen(path.c_str(), "rb");
  if (text.file == nullptr) {
    error = std::strerror(errno);
    return false;
  }
  if (!read_header(text, error)) {
    dict_text_close(text);
    return false;
  }
  if (!text.chunk_starts.empty()) return true;
  std::fclose(text.file);
  text.file = nullptr;
  text.stream = gzopen(path.c_str(), "rb");
  if (text.stream == nullptr) {
    error = std::strerror(errno);
    return false;
  }
  gzbuffer(text.stream, 256 * 1024);
  return true;
}

bool dict_text_read(DictText& text, uint64_t offset, uint32_t size, std::string& out,
                    std::string& error) {
  out.clear();
  if (text.file != nullptr) {
    uint64_t at = offset;
    const uint64_t end = offset + size;
    while (at < end) {
      // A text may cross chunks: with a chunk length of 1000, offset 950 and size 100 take 50
      // bytes from chunk 0 and 50 from chunk 1.
      const size_t chunk = static_cast<size_t>(at / text.chunk_length);
      if (chunk + 1 >= text.chunk_starts.size()) {
        error = "the text ends before its offset " + std::to_string(end);
        return false;
      }
      if (!inflate_chunk(text, chunk, error)) return false;
      const uint64_t chunk_first = static_cast<uint64_t>(chunk) * text.chunk_length;
      const size_t from = static_cast<size_t>(at - chunk_first);
      const size_t take =
          static_cast<size_t>(std::min<uint64_t>(end - at, text.chunk_length - from));
      if (from + take > text.chunk_text.size()) {
        error = "the text ends before its offset " + std::to_string(end);
        return false;
      }
      out.append(text.chunk_text, from, take);
      at += take;
    }
    return true;
  }
  // Asking for the same text again is answered from memory; the stream already stands behind it,
  // and going back in a compressed file makes zlib inflate from the start.
  if (offset == text.last_offset && size == text.last_text.size()) {
    out = text.last_text;
    return true;
  }
  // Texts are mostly read in the order they stand, one right after the other: read on, or
  // over a short gap. zlib's seek in a plain file drops its buffer and fills it again, which
  // for a million short texts read a buffer's worth for each.
  const z_off_t at = gztell(text.stream);
  constexpr uint64_t kShortGap = 65536;
  if (at >= 0 && offset >= static_cast<uint64_t>(at) &&
      offset - static_cast<uint64_t>(at) <= kShortGap) {
    // The gap is read into `out` merely to move forward and is overwritten below: at 1000 with
    // offset 1200, 200 bytes are passed over.
    out.resize(static_cast<size_t>(offset - static_cast<uint64_t>(at)));
    if (!out.empty() && gzread(text.stream, out.data(), static_cast<unsigned>(out.size())) !=
                            static_cast<int>(out.size())) {
      error = "the text ends before its offset " + std::to_string(offset + size);
      return false;
    }
  } else if (gzseek(text.stream, static_cast<z_off_t>(offset), SEEK_SET) < 0) {
    int code = 0;
    error = gzerror(text.stream, &code);
    return false;
  }
  out.resize(size);
  const int got = size == 0 ? 0 : gzread(text.stream, out.data(), size);
  if (got < 0) {
    int code = 0;
    error = gzerror(text.stream, &code);
    return false;
  }
  if (static_cast<uint32_t>(got) != size) {
    error = "the text ends before its offset " + std::to_string(offset + size);
    return false;
  }
  // Remembered only after a full read, so a failed one can't be repeated from memory.
  text.last_offset = offset;
  text.last_text = out;
  return true;
}

void dict_text_close(DictText& text) {
  if (text.file != nullptr) std::fclose(text.file);
  if (text.stream != nullptr) gzclose(text.stream);
  text.file = nullptr;
  text.stream = nullptr;
}

namespace {

// Throws away what the buffer holds, so it is called only when `at` has reached `end`. False means
// the end or an error; `failed` tells which, and once set stops further reads.
bool refill(ByteStream& stream) {
  if (stream.failed || stream.file == nullptr) return false;
  const int got =
      gzread(stream.file, stream.buffer.data(), static_cast<unsigned>(stream.buffer.size()));
  if (got < 0) stream.failed = true;
  stream.at = 0;
  stream.end = got > 0 ? static_cast<size_t>(got) : 0;
  return stream.end > 0;
}

}  // namespace

bool byte_stream_open(ByteStream& stream, const std::string& path, std::string& error) {
  stream = ByteStream{};
  stream.file = gzopen(path.c_str(), "rb");
  if (stream.file == nullptr) {
    error = std::strerror(errno);
    return false;
  }
  gzbuffer(stream.file, 256 * 1024);
  stream.buffer.resize(256 * 1024);
  return true;
}

int byte_stream_get(ByteStream& stream) {
  if (stream.at == stream.end && !refill(stream)) return -1;
  ++stream.offset;
  // The cast keeps a byte 0xFF as 255, distinct from the -1 for the end.
  return static_cast<unsigned char>(stream.buffer[stream.at++]);
}

// On false, `out` may be partly filled and `offset` has moved past the bytes that were copied. A
// size of 0 succeeds even at the end.
bool byte_stream_read(ByteStream& stream, char* out, size_t size) {
  while (size > 0) {
    if (stream.at == stream.end && !refill(stream)) return false;
    const size_t take = std::min(size, stream.end - stream.at);
    std::memcpy(out, stream.buffer.data() + stream.at, take);
    stream.at += take;
    stream.offset += take;
    out += take;
    size -= take;
  }
  return true;
}

void byte_stream_close(ByteStream& stream) {
  if (stream.file != nullptr) gzclose(stream.file);
  stream.file = nullptr;
}
