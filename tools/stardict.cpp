/*
 * Writes the program's dictionary as a StarDict dictionary and reads StarDict dictionaries back as
 * source entries. On export the texts are compressed in record order while the headwords gather in
 * memory; these are then sorted into the .idx, and the .ifo comes last because it states the size
 * of the .idx. On import the .ifo comes first, since it fixes the width of the offsets and the
 * layout of the fields; the .idx and .syn are then loaded whole and checked against its counts.
 * After that the texts are read one by one and handed to the caller's callback until it returns
 * false. In both directions the headwords lie end to end in one string, and WordPlace records
 * point into it by position.
 */
#include "tools/stardict.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "dict/dict_files.h"
#include "dict/read_only.h"
#include "platform/ascii_case.h"
#include "text/utf8.h"
#include "tools/dictzip.h"
#include "tools/export_files.h"

namespace {

// Bounds how far read_words runs on without meeting a zero byte, so that a file that is no index
// does not pile up in memory as one endless word.
constexpr size_t kLongestHeadword = 4096;

// StarDict's numbers have their high byte first: 258 is written as the bytes 0, 0, 1, 2.
void put_be32(std::string& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xFF);
}

// The reverse of put_be32, for up to 8 bytes. The cast to unsigned char keeps a byte of 0x80 or
// more from being sign-extended over the bytes already gathered.
uint64_t be_number(const char* bytes, int size) {
  uint64_t value = 0;
  for (int i = 0; i < size; ++i) value = (value << 8) | static_cast<unsigned char>(bytes[i]);
  return value;
}

// The order in which StarDict's readers search the .idx: ASCII letters without regard to case,
// then, for words equal that way, byte by byte.
bool stardict_before(std::string_view a, std::string_view b) {
  const size_t common = std::min(a.size(), b.size());
  for (size_t i = 0; i < common; ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]);
    unsigned char y = static_cast<unsigned char>(b[i]);
    // Letters outside ASCII are left alone and compared by their UTF-8 bytes; being unsigned,
    // these come after every ASCII character.
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
    if (x != y) return x < y;
  }
  // One word begins the other, and the shorter goes first: "Cat" before "cats".
  if (a.size() != b.size()) return a.size() < b.size();
  // Equal but for case, so the plain bytes decide: "Cat" comes before "cat" because 'C' is 67 and
  // 'c' is 99.
  return a < b;
}

// A headword is held as a position and a length, not as a pointer, because the string of words
// moves in memory as it grows. Offset and size locate the text in the uncompressed .dict; for
// words from a .syn they stay 0.
struct WordPlace {
  uint32_t word_at;
  uint32_t word_size;
  uint64_t offset;
  uint32_t size;
  uint32_t number;  // in the order read, from 0
};

}  // namespace

// Returns false with the reason in error. The three output files belong to one ExportFiles, so
// that they are committed together at the end; a failure before that, once the set exists, goes
// through export_files_abandon.
bool export_stardict(const std::string& data_file_name, const std::string& index_file_name,
                     const std::string& dir, const std::string& base, const std::string& title,
                     std::string& error) {
  RecordFile data{.name = data_file_name};
  if (!open_for_reading(data, kDictRecordSize)) {
    error = "cannot open " + data_file_name + ": " + std::strerror(errno);
    return false;
  }
  ExportFiles files;
  // Set before the first export_file_open, so that the names of the source dictionary are known
  // when the outputs are opened.
  files.protected_names = {data_file_name, index_file_name};
  const std::string path = dir + "/" + base;
  FILE* dict = export_file_open(files, path + ".dict.dz");
  DictzipWriter writer;
  // A file that could not be opened leaves error empty here; its reason is in files.error and is
  // fetched at the end.
  bool ok = dict != nullptr && dictzip_begin(writer, dict);
  if (dict != nullptr && !ok) error = "cannot compress " + path + ".dict.dz: " + writer.error;

  std::string words;
  std::vector<WordPlace> places;
  uint64_t offset = 0;
  const int32_t count = record_count(data);
  for (int32_t k = 0; ok && k < count; ++k) {
    DictRecord record;
    // read_record is given no position, so each record has to be read in turn, even one that
    // exported_entry then passes over.
    read_record(data, record);
    SourceEntry entry;
    if (!exported_entry(record, k, data_file_name, entry)) continue;
    const std::string& headword = entry.headword;
    std::string text = entry.short_text;
    if (!entry.long_text.empty()) text += "\n" + entry.long_text;
    // The .idx written below holds offsets and sizes in 32 bits. Testing the end of the text
    // covers both.
    if (offset + text.size() > UINT32_MAX) {
      error = "the texts are too large for a StarDict dictionary";
      ok = false;
      break;
    }
    // Must come before words and offset grow, as both still point at the start of this entry. If
    // "cat" with a text of 10 bytes comes first, the next entry gets word_at 3, offset 10 and
    // number 1.
    places.push_back({static_cast<uint32_t>(words.size()), static_cast<uint32_t>(headword.size()),
                      offset, static_cast<uint32_t>(text.size()),
                      static_cast<uint32_t>(places.size())});
    words += headword;
    // Counts bytes before compression, which is how the .idx addresses a .dict.dz.
    offset += text.size();
    if (!dictzip_write(writer, text)) {
      error = "cannot compress " + path + ".dict.dz: " + writer.error;
      ok = false;
    }
  }
  close_file(data);
  if (ok && !dictzip_finish(writer)) {
    error = "cannot write " + path + ".dict.dz: " + writer.error;
    ok = false;
  }
  // Runs after a finished writer as well as a failed one, which is why writer.error has been
  // copied out above.
  dictzip_abandon(writer);

  // Returns a view into words, valid because words does not change from here on.
  const auto word = [&](const WordPlace& place) {
    return std::string_view(words).substr(place.word_at, place.word_size);
  };
  // Equal words keep the dictionary's order.
  std::sort(places.begin(), places.end(), [&](const WordPlace& a, const WordPlace& b) {
    // Neither word is before the other only when they are the same bytes; then the number decides,
    // because std::sort by itself does not keep equal elements in order.
    if (stardict_before(word(a), word(b))) return true;
    return !stardict_before(word(b), word(a)) && a.number < b.number;
  });
  FILE* idx = ok ? export_file_open(files, path + ".idx") : nullptr;
  uint64_t idx_size = 0;
  if (ok && idx != nullptr) {
    std::string chunk;
    for (const WordPlace& place : places) {
      chunk += word(place);
      chunk += '\0';
      put_be32(chunk, static_cast<uint32_t>(place.offset));
      put_be32(chunk, place.size);
      // Written in pieces of about 64 KB; the address test flushes the remainder at the last
      // entry. "cat" takes 3 + 1 + 4 + 4 = 12 bytes. With no entries the loop does not run and the
      // .idx stays empty.
      if (chunk.size() >= 65536 || &place == &places.back()) {
        idx_size += chunk.size();
        std::fwrite(chunk.data(), 1, chunk.size(), idx);
        chunk.clear();
      }
    }
  }
  FILE* ifo = ok && idx != nullptr ? export_file_open(files, path + ".ifo") : nullptr;
  if (ifo != nullptr) {
    // The "m" in sametypesequence declares each text to be a single plain-text field, which is why
    // the texts were written without a type letter or a closing zero. The word count is that of
    // the exported entries, not of the records.
    std::fprintf(ifo,
                 "StarDict's dict ifo file\nversion=2.4.2\nwordcount=%zu\nidxfilesize=%llu\n"
                 "bookname=%s\ndescription=Exported by bilex-tool from %s.\n"
                 "sametypesequence=m\n",
                 places.size(), static_cast<unsigned long long>(idx_size), title.c_str(),
                 data_file_name.c_str());
  }
  // Also reached when the .idx could not be opened, since the .ifo is then not tried.
  if (ok && ifo == nullptr) {
    error = files.error;
    ok = false;
  }
  if (!ok) {
    if (error.empty()) error = files.error;
    export_files_abandon(files);
    return false;
  }
  if (!export_files_commit(files)) {
    error = files.error;
    return false;
  }
  return true;
}

namespace {

// The defaults hold for keys that the .ifo does not mention: 32-bit offsets, and fields that carry
// their own type letters.
struct IfoFacts {
  std::string version;
  int offset_bytes = 4;
  std::string types;  // sametypesequence, or "" when each field names its type
  // What the .ifo says the .idx and .syn hold, when it says it.
  std::optional<uint64_t> word_count, idx_file_size, syn_word_count;
};

// The whole value has to be a number that fits: "12x", an empty value or an overflow gives
// nullopt, and the count is then treated as not stated.
std::optional<uint64_t> ifo_number(std::string_view value) {
  uint64_t number = 0;
  const auto [end, failure] = std::from_chars(value.data(), value.data() + value.size(), number);
  if (failure != std::errc() || end != value.data() + value.size()) return std::nullopt;
  return number;
}

bool read_ifo(const std::string& path, IfoFacts& facts, std::string& error) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    error = "cannot open " + path + ": " + std::strerror(errno);
    return false;
  }
  // Only the first 64 KB are looked at, which also limits the memory that a wrongly named file can
  // take.
  std::string text(65536, '\0');
  text.resize(std::fread(text.data(), 1, text.size(), file));
  std::fclose(file);
  // A UTF-8 byte order mark would otherwise make the test of the first line fail.
  if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
  if (!text.starts_with("StarDict's dict ifo file")) {
    error = path + " is no StarDict .ifo file";
    return false;
  }
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    // A last line without a newline is still read; start then passes the end and the loop stops.
    if (end == std::string::npos) end = text.size();
    const std::string_view line = trimmed(std::string_view(text).substr(start, end - start));
    start = end + 1;
    const size_t equals = line.find('=');
    // Skips lines without a key, the signature line among them. The value begins after the first
    // equals sign and may contain more of them.
    if (equals == std::string_view::npos) continue;
    const std::string_view key = line.substr(0, equals);
    const std::string_view value = line.substr(equals + 1);
    if (key == "version") facts.version = value;
    if (key == "idxoffsetbits" && value == "64") facts.offset_bytes = 8;
    if (key == "sametypesequence") facts.types = value;
    if (key == "wordcount") facts.word_count = ifo_number(value);
    if (key == "idxfilesize") facts.idx_file_size = ifo_number(value);
    if (key == "synwordcount") facts.syn_word_count = ifo_number(value);
  }
  return true;
}

// The text of a definition's fields: meanings in plain text, markup reduced, and a phonetic
// field last, between slashes, where the code holds its characters (IPA it mostly cannot: the
// entry is then taken without it, with a warning, rather than lost for its pronunciation).
// Fields of sound, pictures and other data are passed over, and so is a first line of markup
// that only repeats the headword ("<b>cat</b><br>..."), as dictionaries converted from others
// often begin. False for damaged fields.
bool text_of_fields(std::string_view data, const std::string& types, std::string_view headword,
                    std::string& text, std::string& warning) {
  std::vector<std::string> meanings;
  std::string phonetic;
  bool marked_up = false;  // the first meaning is markup
  size_t field = 0;
  // Two layouts. With a sametypesequence there is one field for each of its letters and the data
  // holds no letters; without one, each field starts with its own letter and the data is read
  // until it is used up.
  while (types.empty() ? !data.empty() : field < types.size()) {
    char type = 0;
    if (types.empty()) {
      type = data[0];
      data.remove_prefix(1);
    } else {
      type = types[field];
    }
    // The last field of a sametypesequence has neither a closing zero nor a size, and runs to the
    // end of the data.
    const bool last = !types.empty() && field + 1 == types.size();
    ++field;
    std::string_view content;
    if (type >= 'a' && type <= 'z') {
      // With types "tm" and the data "kat", a zero byte and "a pet", 't' takes "kat" and 'm',
      // being last, takes "a pet". A field whose closing zero is missing takes the rest.
      const size_t end = last ? std::string_view::npos : data.find('\0');
      content = data.substr(0, end);
      data.remove_prefix(end == std::string_view::npos ? data.size() : end + 1);
    } else {
      // Other types start with their length in four bytes. In last place there is no length, and
      // nothing follows that would have to be found.
      if (last) break;
      if (data.size() < 4) return false;
      const uint64_t size = be_number(data.data(), 4);
      // Compared with what remains after the length bytes; the test above has made sure that the
      // subtraction cannot wrap.
      if (size > data.size() - 4) return false;
      data.remove_prefix(4 + static_cast<size_t>(size));
      continue;
    }
    switch (type) {
      case 'm':
      case 'l':
      case 'y':
      case 'w':
        meanings.push_back(std::string(content));
        break;
      case 'g':
      case 'h':
      case 'x':
      case 'k':
        // Only markup in first place is noted, so a plain first meaning that happens to equal the
        // headword is kept.
        if (meanings.empty()) marked_up = true;
        meanings.push_back(plain_text(content, type == 'g'   ? Markup::kPango
                                               : type == 'h' ? Markup::kHtml
                                                             : Markup::kXdxf));
        break;
      case 't':
        // Kept aside instead of appended, so that it ends up last wherever the field stood.
        phonetic = trimmed(content);
        break;
      default:
        break;
    }
  }
  if (!meanings.empty() && marked_up) {
    std::string& first = meanings.front();
    // For the headword "Cat" and the meaning "cat", newline, "a small pet", what remains is "a
    // small pet". Without a newline the whole meaning is compared, and emptied if it matches.
    const size_t end = first.find('\n');
    if (same_but_ascii_case(trimmed(std::string_view(first).substr(0, end)), trimmed(headword)))
      first.erase(0, end == std::string::npos ? first.size() : end + 1);
  }
  text.clear();
  for (const std::string& meaning : meanings) {
    if (!text.empty()) text += '\n';
    text += meaning;
  }
  int unconvertible = 0;
  // Converted just to count the characters that do not fit; the result is dropped and the text
  // stays UTF-8.
  from_utf8(phonetic, &unconvertible);
  if (!phonetic.empty() && unconvertible == 0) text += "\n/" + phonetic + "/";
  if (unconvertible > 0)
    warning =
        "pronunciation /" + phonetic + "/ left out: the dictionary cannot hold its characters";
  return true;
}

// Reads the headwords of a .idx or .syn: each a zero-ended word and `tail` bytes after it.
bool read_words(const std::string& path, size_t tail, std::string& words,
                std::vector<WordPlace>& places, std::vector<uint64_t>& tails, int offset_bytes,
                std::string& error) {
  ByteStream stream;
  if (!byte_stream_open(stream, path, error)) {
    error = "cannot open " + path + ": " + error;
    return false;
  }
  bool ok = true;
  // The data may end only here, between two entries; an end inside an entry is reported as damage.
  for (uint32_t number = 0;; ++number) {
    int c = byte_stream_get(stream);
    if (c < 0) break;
    // Words are appended to what is already there: those of the .syn follow those of the .idx in
    // the same string, so positions count from its start.
    const uint32_t word_at = static_cast<uint32_t>(words.size());
    // Stops at the zero byte, at the end of the data or at an overlong word; the test below
    // accepts only the zero.
    while (c > 0 && words.size() - word_at <= kLongestHeadword) {
      words += static_cast<char>(c);
      c = byte_stream_get(stream);
    }
    // Room for the longest tail, an 8-byte offset and a 4-byte size.
    char bytes[12];
    if (c != 0 || !byte_stream_read(stream, bytes, tail)) {
      error = file_name_part(path) + " is damaged at its entry " + std::to_string(number + 1);
      ok = false;
      break;
    }
    WordPlace place{word_at, static_cast<uint32_t>(words.size() - word_at), 0, 0, number};
    // An offset width of 0 marks a .syn, whose tail is the number of an .idx entry and goes to
    // tails, at the same index as its word in places.
    if (offset_bytes > 0) {
      place.offset = be_number(bytes, offset_bytes);
      place.size = static_cast<uint32_t>(be_number(bytes + offset_bytes, 4));
    } else {
      tails.push_back(be_number(bytes, 4));
    }
    places.push_back(place);
  }
  // Broken compressed data also looks like an end between two entries; the stream's flag tells
  // them apart.
  if (ok && stream.failed) {
    error = "cannot read " + path + ": damaged compressed data";
    ok = false;
  }
  byte_stream_close(stream);
  return ok;
}

}  // namespace

// False means that the dictionary could not be opened or its files disagree, and nothing has been
// given to take. Once entries are being delivered, damage to one of them travels in its refusal,
// and the result is true even if take ends the reading early.
bool read_stardict(const std::string& named_path, const TakeEntry& take, std::string& error) {
  // Any of the dictionary's files names it.
  const std::string base =
      dictionary_base(named_path, {".ifo", ".idx.gz", ".idx", ".dict.dz", ".dict", ".syn"});
  IfoFacts facts;
  if (!read_ifo(base + ".ifo", facts, error)) return false;
  // The uncompressed file is preferred when both are there. If neither exists the compressed name
  // is chosen, and the test below fails on it.
  const std::string idx_path = file_exists(base + ".idx") ? base + ".idx" : base + ".idx.gz";
  const std::string dict_path = file_exists(base + ".dict") ? base + ".dict" : base + ".dict.dz";
  const std::string syn_path = base + ".syn";
  if (!file_exists(idx_path)) {
    error = "no " + base + ".idx or " + base + ".idx.gz beside " + base + ".ifo";
    return false;
  }
  if (!file_exists(dict_path)) {
    error = "no " + base + ".dict or " + base + ".dict.dz beside " + base + ".ifo";
    return false;
  }
  std::string words;
  std::vector<WordPlace> places;
  std::vector<uint64_t> unused;
  if (!read_words(idx_path, static_cast<size_t>(facts.offset_bytes) + 4, words, places, unused,
                  facts.offset_bytes, error))
    return false;
  // Further headwords, each naming the .idx entry whose text it shares.
  std::vector<WordPlace> synonyms;
  // targets[k] is the .idx entry, counted from 0, that synonyms[k] names.
  std::vector<uint64_t> targets;
  if (file_exists(syn_path) && !read_words(syn_path, 4, words, synonyms, targets, 0, error))
    return false;
  // An .idx cut off after a whole entry reads as a shorter dictionary: only the .ifo's counts
  // tell, as they tell StarDict's readers, which refuse such a dictionary too.
  uint64_t idx_bytes = 0;
  // Rebuilds the uncompressed size from the entries: word, zero byte, offset and a 4-byte size.
  for (const WordPlace& place : places)
    idx_bytes += place.word_size + 1 + static_cast<uint64_t>(facts.offset_bytes) + 4;
  const std::string ifo_name = file_name_part(base + ".ifo");
  const auto disagree = [&](std::string_view key, uint64_t said, const std::string& path,
                            uint64_t found, std::string_view unit) {
    error = ifo_name + " says " + std::string(key) + "=" + std::to_string(said) + ", but " +
            file_name_part(path) + " holds " + std::to_string(found) + " " + std::string(unit);
    return false;
  };
  // A count that the .ifo leaves out, or that is no number, is not checked.
  if (facts.word_count && *facts.word_count != places.size())
    return disagree("wordcount", *facts.word_count, idx_path, places.size(), "entries");
  if (facts.idx_file_size && *facts.idx_file_size != idx_bytes)
    return disagree("idxfilesize", *facts.idx_file_size, idx_path, idx_bytes, "bytes");
  if (facts.syn_word_count && file_exists(syn_path) && *facts.syn_word_count != synonyms.size())
    return disagree("synwordcount", *facts.syn_word_count, syn_path, synonyms.size(), "words");
  std::vector<std::pair<uint64_t, uint32_t>> synonyms_of;  // target, synonym
  for (size_t k = 0; k < synonyms.size(); ++k)
    synonyms_of.push_back({targets[k], static_cast<uint32_t>(k)});
  // Brings the synonyms of one entry together, in the order of the .syn: the targets 5, 2, 5
  // become (2, 1), (5, 0), (5, 2).
  std::sort(synonyms_of.begin(), synonyms_of.end());

  DictText dict;
  if (!dict_text_open(dict, dict_path, error)) {
    error = "cannot open " + dict_path + ": " + error;
    return false;
  }
  const std::string idx_name = idx_path;
  const std::string syn_name = syn_path;
  // Reading by rising offset lets a compressed .dict be gone through forwards. From here an
  // entry's index in places no longer says which .idx entry it is; place.number does, and the
  // synonyms are matched by it.
  std::sort(places.begin(), places.end(), [](const WordPlace& a, const WordPlace& b) {
    return a.offset != b.offset ? a.offset < b.offset : a.number < b.number;
  });
  const auto word = [&](const WordPlace& place) {
    return words.substr(place.word_at, place.word_size);
  };
  bool going = true;
  std::string data;
  std::string text;
  for (const WordPlace& place : places) {
    if (!going) break;
    SourceEntry entry;
    entry.position = idx_name + ":" + std::to_string(place.number + 1);
    entry.headword = word(place);
    // Caps what is read for one entry, whatever size a damaged .idx claims.
    const uint32_t size = std::min(place.size, kLongestDefinition);
    std::string why;
    if (!dict_text_read(dict, place.offset, size, data, why)) {
      entry.refusal = "its text cannot be read from " + file_name_part(dict_path) + ": " + why;
    } else {
      // The cap can fall in the middle of a UTF-8 character.
      if (size < place.size) end_at_character(data);
      if (!text_of_fields(data, facts.types, entry.headword, text, entry.warning)) {
        entry.refusal = "its text in " + file_name_part(dict_path) + " is damaged";
      } else {
        split_definition(text, entry);
      }
    }
    // An entry with a refusal is handed over as well, so that the caller learns of it.
    going = take(entry);
    // Zero is the smallest synonym number, so this finds the first pair of this entry, or the
    // place where it would stand.
    auto synonym = std::lower_bound(synonyms_of.begin(), synonyms_of.end(),
                                    std::pair<uint64_t, uint32_t>{place.number, 0});
    for (; going && synonym != synonyms_of.end() && synonym->first == place.number; ++synonym) {
      // The copy carries over the text, the warning and the refusal; just the position and the
      // headword are its own.
      SourceEntry further = entry;
      further.position = syn_name + ":" + std::to_string(synonym->second + 1);
      further.headword = word(synonyms[synonym->second]);
      going = take(further);
    }
  }
  // A further headword for an entry that the .idx does not have.
  for (const auto& [target, k] : synonyms_of) {
    // Entry numbers end at places.size() - 1, so these targets matched nothing in the loop above.
    // With 10 entries a target of 10 is reported as entry 11, counted from 1 like the positions.
    if (!going || target < places.size()) continue;
    SourceEntry stray;
    stray.position = syn_name + ":" + std::to_string(k + 1);
    stray.headword = word(synonyms[k]);
    stray.refusal = "names entry " + std::to_string(target + 1) + ", which " +
                    file_name_part(idx_path) + " does not have";
    going = take(stray);
  }
  // Reached also when take has stopped the reading, since both loops end without returning.
  dict_text_close(dict);
  return true;
}
