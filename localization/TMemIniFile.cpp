// TMemIniFile: the reader of one language file (see TMemIniFile.h): the
// line grammar and the reads over the decoded text.
//
// The decoded text is the only copy of the content, decoded over the bytes
// it comes from in the buffer they were read into (UTF-16 files are used as
// they lie; LangFileText.h). Nothing is stored per section or per line: a
// section is known by the offset of its header's "[", and names and values
// are found again in the text when needed. The indexes (sections of the
// reader, keys of a section; NameIndex.h) are built on the first read that
// needs them. The indexes of one reader together hold at most three times
// the file's size less what its text takes (and never less than a fixed
// amount): a file of nothing but short different names, whose index would
// cost more, is searched line by line instead, so no file costs more than
// three times its size.
#include "localization/TMemIniFile.h"

#include <cstring>
#include <limits>
#include <unordered_map>
#include <utility>

#include "localization/LangFileText.h"
#include "localization/NameIndex.h"
#include "platform/Platform.h"

namespace {

using langfile::kNone;
using langfile::NameIndex;
using langfile::Slice;

#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr bool kLittleEndianHost = true;
#else
constexpr bool kLittleEndianHost = false;  // the UTF-16LE text is then decoded unit by unit
#endif

// What every reader's indexes may hold together, whatever its file's size.
constexpr std::size_t kFixedIndexBytes = 256 * 1024;
// How many searched section names a reader remembers the answers of.
constexpr std::size_t kRememberedSections = 64;

std::size_t g_indexBudget = kIndexBudgetFromFileSize;  // see SetIndexBudgetForTesting

// Returns true for the characters that trimming removes (U+0001..U+0020;
// U+0000 never reaches the parser, it ends the text).
inline bool IsTrimmed(char16_t c) { return c <= 0x20; }

// Returns the position of the first CR or LF in t[i, to), or to. Four code
// units are tested at a time (a 16-bit lane equal to LF or CR makes the
// zero-lane test of v ^ pattern true), since long lines are most of a file.
inline std::size_t FindLineEnd(const char16_t* t, std::size_t i, std::size_t to) {
  constexpr std::uint64_t kOnes = 0x0001000100010001ull, kHigh = 0x8000800080008000ull;
  constexpr std::uint64_t kLf = 0x000A000A000A000Aull, kCr = 0x000D000D000D000Dull;
  for (; i + 4 <= to; i += 4) {
    std::uint64_t v;
    std::memcpy(&v, t + i, sizeof v);
    const std::uint64_t lf = v ^ kLf, cr = v ^ kCr;
    if ((((lf - kOnes) & ~lf) | ((cr - kOnes) & ~cr)) & kHigh) break;
  }
  while (i < to && t[i] != u'\r' && t[i] != u'\n') ++i;
  return i;
}

// Calls fn(start, end) with the trimmed bounds of every line of t[from, to)
// that is neither empty nor a comment, until fn returns false; from and to
// lie at line starts. Lines end at CR LF, LF or CR.
template <class Fn>
void ForEachLine(const char16_t* t, std::size_t from, std::size_t to, Fn fn) {
  std::size_t i = from;
  while (i < to) {
    std::size_t start = i;
    i = FindLineEnd(t, i, to);
    std::size_t end = i;
    if (i < to) i += (t[i] == u'\r' && i + 1 < to && t[i + 1] == u'\n') ? 2 : 1;
    while (start < end && IsTrimmed(t[start])) ++start;
    while (end > start && IsTrimmed(t[end - 1])) --end;
    if (start == end || t[start] == u';') continue;
    if (!fn(start, end)) return;
  }
}

inline bool IsHeader(const char16_t* t, std::size_t start, std::size_t end) {
  return end - start >= 2 && t[start] == u'[' && t[end - 1] == u']';
}

// Returns the end of the line that starts (trimmed) at start, trailing
// blanks removed.
std::size_t TrimmedLineEnd(const char16_t* t, std::size_t n, std::size_t start) {
  std::size_t end = FindLineEnd(t, start, n);
  while (end > start && IsTrimmed(t[end - 1])) --end;
  return end;
}

// An entry line split at its first "=": the trimmed key and value.
struct EntryParts {
  Slice key, value;
};

// Returns the parts of the entry in t[start, end), or a key of length kNone
// when the line holds no "=".
EntryParts SplitEntry(const char16_t* t, std::size_t start, std::size_t end) {
  const char16_t* eq = std::char_traits<char16_t>::find(t + start, end - start, u'=');
  if (!eq) return {{0, kNone}, {static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(end - start)}};
  std::size_t ke = static_cast<std::size_t>(eq - t), vs = ke + 1;
  while (ke > start && IsTrimmed(t[ke - 1])) --ke;
  while (vs < end && IsTrimmed(t[vs])) ++vs;
  return {{static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(ke - start)},
          {static_cast<std::uint32_t>(vs), static_cast<std::uint32_t>(end - vs)}};
}

}  // namespace

struct TMemIniFile::Impl {
  std::u16string text;
  std::size_t begin = 0, end = 0;  // the parsed part of text
  std::size_t indexBudget = 0;     // the bytes the indexes may hold together
  mutable std::size_t indexBytes = 0;
  mutable bool sectionIndexTried = false;
  mutable std::unique_ptr<NameIndex> sectionIndex;  // null when tried: sections are searched
  mutable std::vector<std::pair<std::u16string, std::uint32_t>> searchedSections;  // upper name, header
  mutable std::unordered_map<std::uint32_t, std::unique_ptr<NameIndex>> keyIndexes;  // by header; null: searched
  mutable std::vector<std::uint32_t> listedHeaders;  // for the listing by number only
  mutable bool headersListed = false;

  // Takes text, parsed from offset from, as the content of a file of
  // fileBytes bytes, which sets what the indexes may hold.
  void Load(std::u16string&& decoded, std::size_t fileBytes, std::size_t from = 0);

  // Calls fn(header) for every section header, in file order.
  template <class Fn>
  void ForEachHeader(Fn fn) const {
    const char16_t* t = text.data();
    ForEachLine(t, begin, end, [&](std::size_t start, std::size_t e) {
      if (IsHeader(t, start, e)) fn(static_cast<std::uint32_t>(start));
      return true;
    });
  }
  // Calls fn(start, end) for every line of the section whose header starts
  // at header: the lines up to the next header, or the end.
  template <class Fn>
  void ForEachBodyLine(std::uint32_t header, Fn fn) const {
    const char16_t* t = text.data();
    std::size_t i = FindLineEnd(t, header, end);
    if (i < end) i += (t[i] == u'\r' && i + 1 < end && t[i + 1] == u'\n') ? 2 : 1;
    ForEachLine(t, i, end, [&](std::size_t start, std::size_t e) {
      if (IsHeader(t, start, e)) return false;
      fn(start, e);
      return true;
    });
  }
  Slice SectionNameSlice(std::uint32_t header) const;
  // Returns the parts of the entry line starting (trimmed) at start.
  EntryParts EntryAt(std::size_t start) const {
    return SplitEntry(text.data(), start, TrimmedLineEnd(text.data(), end, start));
  }
  // Calls add(line, key) for every entry line of the section at header.
  template <class Add>
  void ForEachEntryKey(std::uint32_t header, Add&& add) const {
    const char16_t* t = text.data();
    ForEachBodyLine(header, [&](std::size_t start, std::size_t e) {
      const EntryParts parts = SplitEntry(t, start, e);
      if (parts.key.len != kNone) add(static_cast<std::uint32_t>(start), parts.key);
    });
  }
  // Returns the index of the count names that forEach(add) hands over,
  // its bytes counted against the budget, or null when it does not fit.
  template <class ForEach>
  std::unique_ptr<NameIndex> IndexWithinBudget(NameIndex::NameOf nameOf, std::size_t count, ForEach forEach) const {
    auto index = std::make_unique<NameIndex>(text.data(), nameOf, this);
    const std::size_t left = indexBudget > indexBytes ? indexBudget - indexBytes : 0;
    if (!index->Build(count, left, forEach)) return nullptr;
    indexBytes += index->Bytes();
    return index;
  }
  // Returns the reference of the last name that forEach(add) hands over
  // and that equals upper once upper-cased, or kNone: the search where an
  // index did not fit. Only names of upper's length are upper-cased.
  template <class ForEach>
  std::uint32_t LastOfName(const std::u16string& upper, ForEach forEach) const {
    std::uint32_t found = kNone;
    langfile::ForEachUpperName(
        text.data(),
        [&](auto&& add) {
          forEach([&](std::uint32_t ref, const Slice& name) {
            if (name.len == upper.size()) add(ref, name);
          });
        },
        [&](std::uint32_t ref, const char16_t* p, std::size_t n) {
          if (std::memcmp(p, upper.data(), n * sizeof(char16_t)) == 0) found = ref;
        });
    return found;
  }
  // Returns the header of the last section of the upper-cased name, or kNone.
  std::uint32_t FindSection(const std::u16string& upper) const;
  std::uint32_t SearchSection(const std::u16string& upper) const;
  // Returns the index of the keys of the section at header, or null when
  // they are searched.
  const NameIndex* KeyIndex(std::uint32_t header) const;
  std::uint32_t SearchKey(std::uint32_t header, const std::u16string& upper) const;
  // Returns the offset of the last entry of key in the last section of that
  // name, or kNone.
  std::uint32_t FindEntry(const std::u16string& section, const std::u16string& key) const;
  const std::vector<std::uint32_t>& Headers() const;
  std::u16string SliceText(const Slice& s) const { return text.substr(s.off, s.len); }
};

void TMemIniFile::Impl::Load(std::u16string&& decoded, std::size_t fileBytes, std::size_t from) {
  text = std::move(decoded);
  begin = from;
  // Offsets are 32-bit: text beyond 4 G code units (no language file comes
  // near it) is not parsed.
  end = text.size() < kNone ? text.size() : kNone - 1;
  if (begin > end) begin = end;
  if (g_indexBudget != kIndexBudgetFromFileSize) {
    indexBudget = g_indexBudget;
    return;
  }
  // Three times the file's size in all: the text takes its share first.
  const std::size_t textBytes = text.capacity() * sizeof(char16_t);
  constexpr std::size_t kMost = std::numeric_limits<std::size_t>::max();
  const std::size_t total = fileBytes > kMost / 3 ? kMost : 3 * fileBytes;
  const std::size_t allowed = total > textBytes ? total - textBytes : 0;
  indexBudget = allowed > kFixedIndexBytes ? allowed : kFixedIndexBytes;
}

Slice TMemIniFile::Impl::SectionNameSlice(std::uint32_t header) const {
  const char16_t* t = text.data();
  std::size_t ns = header, ne = TrimmedLineEnd(t, end, ns);
  ++ns, --ne;  // the brackets
  while (ns < ne && IsTrimmed(t[ns])) ++ns;
  while (ne > ns && IsTrimmed(t[ne - 1])) --ne;
  return {static_cast<std::uint32_t>(ns), static_cast<std::uint32_t>(ne - ns)};
}

std::uint32_t TMemIniFile::Impl::FindSection(const std::u16string& upper) const {
  if (!sectionIndexTried) {
    sectionIndexTried = true;
    std::size_t headers = 0;
    ForEachHeader([&](std::uint32_t) { ++headers; });
    sectionIndex = IndexWithinBudget(
        [](const void* owner, std::uint32_t ref) { return static_cast<const Impl*>(owner)->SectionNameSlice(ref); },
        headers, [&](auto&& add) { ForEachHeader([&](std::uint32_t h) { add(h, SectionNameSlice(h)); }); });
  }
  if (sectionIndex) return sectionIndex->Find(upper);
  for (const auto& searched : searchedSections)
    if (searched.first == upper) return searched.second;
  const std::uint32_t header = SearchSection(upper);
  if (searchedSections.size() == kRememberedSections) searchedSections.clear();
  searchedSections.emplace_back(upper, header);
  return header;
}

// One pass over the headers.
std::uint32_t TMemIniFile::Impl::SearchSection(const std::u16string& upper) const {
  return LastOfName(upper, [&](auto&& add) { ForEachHeader([&](std::uint32_t h) { add(h, SectionNameSlice(h)); }); });
}

const NameIndex* TMemIniFile::Impl::KeyIndex(std::uint32_t header) const {
  const auto known = keyIndexes.find(header);
  if (known != keyIndexes.end()) return known->second.get();
  const char16_t* t = text.data();
  std::size_t entries = 0;
  ForEachBodyLine(header, [&](std::size_t start, std::size_t e) {
    if (std::char_traits<char16_t>::find(t + start, e - start, u'=')) ++entries;
  });
  std::unique_ptr<NameIndex> index = IndexWithinBudget(
      [](const void* owner, std::uint32_t ref) { return static_cast<const Impl*>(owner)->EntryAt(ref).key; },
      entries, [&](auto&& add) { ForEachEntryKey(header, add); });
  return keyIndexes.emplace(header, std::move(index)).first->second.get();
}

// One pass over the section.
std::uint32_t TMemIniFile::Impl::SearchKey(std::uint32_t header, const std::u16string& upper) const {
  return LastOfName(upper, [&](auto&& add) { ForEachEntryKey(header, add); });
}

std::uint32_t TMemIniFile::Impl::FindEntry(const std::u16string& section, const std::u16string& key) const {
  std::u16string upper = section;
  platform::UpperCaseInPlace(&upper[0], upper.size());
  const std::uint32_t header = FindSection(upper);
  if (header == kNone) return kNone;
  upper = key;
  platform::UpperCaseInPlace(&upper[0], upper.size());
  if (const NameIndex* keys = KeyIndex(header)) return keys->Find(upper);
  return SearchKey(header, upper);
}

const std::vector<std::uint32_t>& TMemIniFile::Impl::Headers() const {
  if (!headersListed) {
    headersListed = true;
    ForEachHeader([&](std::uint32_t h) { listedHeaders.push_back(h); });
  }
  return listedHeaders;
}

TMemIniFile::TMemIniFile() : impl_(new Impl) {}

TMemIniFile::TMemIniFile(const std::u16string& path) : impl_(new Impl) {
  // Read laid out for widening: the text is decoded over the bytes it
  // comes from, and one buffer holds the file first and the text after.
  platform::FileContent content;
  if (!platform::ReadWholeFile(path, content, true)) return;
  const std::size_t fileBytes = content.size;
  const unsigned char* p = content.bytes();
  if (kLittleEndianHost && content.size >= 2 && p[0] == 0xFF && p[1] == 0xFE) {
    // UTF-16LE on a little-endian machine: the text is already where it
    // lies; only the mark (the first unit) and an odd last byte go.
    std::u16string& units = content.units;
    units.resize(content.size / 2);
    units.resize(langfile::FindNul(units.data(), units.size()));
    impl_->Load(std::move(units), fileBytes, 1);
    return;
  }
  impl_->Load(langfile::DecodeInPlace(std::move(content)), fileBytes);
}

TMemIniFile::~TMemIniFile() = default;

std::unique_ptr<TMemIniFile> TMemIniFile::FromBytes(const void* data, std::size_t size) {
  std::unique_ptr<TMemIniFile> ini(new TMemIniFile);
  ini->impl_->Load(DecodeLanguageFileBytes(data, size), size);
  return ini;
}

std::unique_ptr<TMemIniFile> TMemIniFile::FromText(std::u16string text) {
  std::unique_ptr<TMemIniFile> ini(new TMemIniFile);
  text.resize(langfile::FindNul(text.data(), text.size()));
  const std::size_t bytes = text.size() * sizeof(char16_t);  // as a UTF-16 file would hold it
  ini->impl_->Load(std::move(text), bytes);
  return ini;
}

std::unique_ptr<TMemIniFile> TMemIniFile::Empty() {
  return std::unique_ptr<TMemIniFile>(new TMemIniFile);
}

std::u16string TMemIniFile::ReadText(const std::u16string& section, const std::u16string& key,
                                     const std::u16string& def) const {
  std::u16string value;
  return TryReadText(section, key, value) ? value : def;
}

bool TMemIniFile::TryReadText(const std::u16string& section, const std::u16string& key,
                              std::u16string& value) const {
  const std::uint32_t line = impl_->FindEntry(section, key);
  if (line == kNone) return false;
  value = impl_->SliceText(impl_->EntryAt(line).value);
  return true;
}

std::int32_t TMemIniFile::ReadInt(const std::u16string& section, const std::u16string& key,
                                  std::int32_t def) const {
  const std::uint32_t line = impl_->FindEntry(section, key);
  std::int32_t value = def;
  if (line != kNone && TryParseIniInt(impl_->SliceText(impl_->EntryAt(line).value), value)) return value;
  return def;
}

std::size_t TMemIniFile::IndexBytes() const { return impl_->indexBytes; }

std::size_t TMemIniFile::SectionCount() const { return impl_->Headers().size(); }

std::u16string TMemIniFile::SectionName(std::size_t i) const {
  return impl_->SliceText(impl_->SectionNameSlice(impl_->Headers().at(i)));  // out of range: std::out_of_range
}

std::vector<std::u16string> TMemIniFile::SectionLines(std::size_t i) const {
  const std::uint32_t header = impl_->Headers().at(i);  // out of range: std::out_of_range
  const char16_t* t = impl_->text.data();
  std::vector<std::u16string> out;
  impl_->ForEachBodyLine(header, [&](std::size_t start, std::size_t end) {
    const EntryParts parts = SplitEntry(t, start, end);
    if (parts.key.len == kNone) {
      out.push_back(impl_->SliceText(parts.value));
    } else {
      out.push_back(impl_->SliceText(parts.key) + u"=" + impl_->SliceText(parts.value));
    }
  });
  return out;
}

void SetIndexBudgetForTesting(std::size_t bytes) { g_indexBudget = bytes; }
