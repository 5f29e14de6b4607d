/*
 * Finds, reads and checks compiled terminal descriptions and makes colour and reset sequences from
 * them. A lookup goes from the settings to a list of directories, to a file, to its bytes and to a
 * parsed description, which is accepted only if its colour and reset strings expand; otherwise a
 * built-in description may serve. The parser walks the bytes once from front to back, and a
 * section's place follows from the sizes before it, so its reads must keep the order of the
 * format. Inner steps give their reason through an error pointer, which the public functions turn
 * into a variant.
 */
#include "runner/report/terminfo.hpp"

#include <cstdio>
#include <fstream>
#include <iterator>

#include "runner/report/terminfo_expand.hpp"

namespace runner {
namespace {

// Capability positions in the compiled format's number and string sections.
constexpr std::size_t kMaxColorsIndex = 13;
constexpr std::size_t kExitAttributeModeIndex = 39;
constexpr std::size_t kOrigPairIndex = 297;
constexpr std::size_t kSetForegroundIndex = 302;
constexpr std::size_t kSetAForegroundIndex = 359;

// Both numbers are octal. 0432 is 0x011A, so such a file begins with the bytes 1A 01; 01036 is
// 0x021E, which gives 1E 02.
constexpr std::uint16_t kLegacyMagic = 0432;     // numbers are 16 bits
constexpr std::uint16_t kExtendedMagic = 01036;  // numbers are 32 bits

// Real descriptions are a few kilobytes; anything far larger is not one.
constexpr std::uintmax_t kMaxDescriptionSize = 1 << 20;

// Reads the little-endian fields of a compiled description, refusing to run
// past its end.
class ByteReader {
 public:
  // Keeps a view, so the bytes must outlive the reader and the parts taken from it.
  explicit ByteReader(std::string_view bytes) : bytes_(bytes) {}

  // A read that does not fit changes neither the value nor the position; the other reads keep to
  // this too.
  bool read_u16(std::uint16_t& value) {
    if (remaining() < 2) return false;
    value = static_cast<std::uint16_t>(byte(0) | (byte(1) << 8));
    pos_ += 2;
    return true;
  }
  bool read_i16(std::int32_t& value) {
    std::uint16_t raw = 0;
    if (!read_u16(raw)) return false;
    // Goes through the signed type so that FF FF becomes -1 and not 65535. The parser takes
    // negative values as absent.
    value = static_cast<std::int16_t>(raw);
    return true;
  }
  bool read_i32(std::int32_t& value) {
    if (remaining() < 4) return false;
    const std::uint32_t raw =
        static_cast<std::uint32_t>(byte(0)) | (static_cast<std::uint32_t>(byte(1)) << 8) |
        (static_cast<std::uint32_t>(byte(2)) << 16) | (static_cast<std::uint32_t>(byte(3)) << 24);
    value = static_cast<std::int32_t>(raw);
    pos_ += 4;
    return true;
  }
  bool take(std::size_t count, std::string_view& part) {
    // Compares with what is left instead of adding to the position, so a very large count cannot
    // wrap round.
    if (remaining() < count) return false;
    part = bytes_.substr(pos_, count);
    pos_ += count;
    return true;
  }
  bool skip(std::size_t count) {
    std::string_view ignored;
    return take(count, ignored);
  }

 private:
  // Cannot wrap, as the position moves only after a check that the bytes are there.
  std::size_t remaining() const { return bytes_.size() - pos_; }
  unsigned byte(std::size_t offset) const {
    // A plain char may be signed; without the cast, a byte from 0x80 up would set the higher bits
    // of the value too.
    return static_cast<unsigned char>(bytes_[pos_ + offset]);
  }

  std::string_view bytes_;
  std::size_t pos_ = 0;
};

// The fields are in the order in which they are read. The sizes are signed so that a negative one
// can be seen and refused.
struct Header {
  std::uint16_t magic = 0;
  std::int32_t names_size = 0;
  std::int32_t bool_count = 0;
  std::int32_t number_count = 0;
  std::int32_t string_count = 0;
  std::int32_t table_size = 0;
};

bool read_header(ByteReader& reader, Header& header, std::string* error) {
  // Six fields of 16 bits, 12 bytes in all. The || evaluates them from left to right, which keeps
  // the file's order, and stops at the first one missing.
  if (!reader.read_u16(header.magic) || !reader.read_i16(header.names_size) ||
      !reader.read_i16(header.bool_count) || !reader.read_i16(header.number_count) ||
      !reader.read_i16(header.string_count) || !reader.read_i16(header.table_size)) {
    *error = "truncated header";
    return false;
  }
  if (header.magic != kLegacyMagic && header.magic != kExtendedMagic) {
    *error = "not a compiled terminal description (bad magic number)";
    return false;
  }
  // An empty names section is refused as well, while the others may be empty. After this check the
  // sizes can be converted to size_t without wrapping.
  if (header.names_size <= 0 || header.bool_count < 0 || header.number_count < 0 ||
      header.string_count < 0 || header.table_size < 0) {
    *error = "negative section size";
    return false;
  }
  return true;
}

// For "xterm|xterm-color" this gives two names. A section with no bar gives one name, even when it
// is empty.
std::vector<std::string> split_names(std::string_view section) {
  if (const auto end = section.find('\0'); end != std::string_view::npos) {
    section = section.substr(0, end);
  }
  std::vector<std::string> names;
  std::size_t start = 0;
  while (true) {
    const auto bar = section.find('|', start);
    // For the last name no bar is found, and the count is then larger than what is left; substr
    // stops at the end of the section.
    names.emplace_back(section.substr(start, bar - start));
    if (bar == std::string_view::npos) break;
    start = bar + 1;
  }
  return names;
}

// A string capability from the table; offsets below zero mean absent or cancelled.
bool string_at(std::string_view table, std::int32_t offset, std::optional<std::string>& value,
               std::string* error) {
  // Success with the value left empty: an absent capability is not an error.
  if (offset < 0) return true;
  const auto start = static_cast<std::size_t>(offset);
  // A start beyond the table is harmless here, since find then returns npos and the check below
  // refuses it.
  const auto end = table.find('\0', start);
  if (start >= table.size() || end == std::string_view::npos) {
    *error = "string capability outside the string table";
    return false;
  }
  value = std::string(table.substr(start, end - start));
  return true;
}

// Delay marks such as "$<5>" or "$<2*/>" ask the output routine to pause;
// a report does not pause, so they are dropped.
std::string without_padding(std::string_view text) {
  std::string result;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Near the end compare sees fewer than two characters and does not match, so it cannot read
    // past the text.
    if (text.compare(i, 2, "$<") == 0) {
      const auto close = text.find('>', i + 2);
      if (close != std::string_view::npos &&
          text.substr(i + 2, close - i - 2).find_first_not_of("0123456789.*/") ==
              std::string_view::npos) {
        // Leaves the index on the closing bracket, and the loop steps over it: "a$<5>b" becomes
        // "ab". A mark with other characters inside, such as "$<x>", is copied as it stands.
        i = close;
        continue;
      }
    }
    result += text[i];
  }
  return result;
}

std::optional<std::string> expand(const std::string& capability, int parameter) {
  const int parameters[] = {parameter};
  const auto expanded = expand_capability(capability, parameters);
  // Passes a failed expansion on, so that the colour or reset counts as missing.
  if (!expanded) return std::nullopt;
  return without_padding(*expanded);
}

// "setf" numbers colours blue 1, green 2, red 4; the report asks in ANSI order.
int older_color_number(int ansi) {
  // Swaps the lowest and the third bit and keeps the middle one: red goes from 1 to 4, green stays
  // 2, yellow goes from 3 to 6 and cyan from 6 to 3.
  return ((ansi & 1) << 2) | (ansi & 2) | ((ansi & 4) >> 2);
}

}  // namespace

// The order of the list is the order of the search, so an earlier directory wins.
std::vector<std::filesystem::path> terminfo_directories(const Settings& settings) {
  std::vector<std::filesystem::path> directories;
  if (auto terminfo = settings.bytes(kTerminfoSetting)) directories.emplace_back(*terminfo);
  // A list that is set replaces the home and system directories below, but not the single
  // directory added above.
  if (auto list = settings.bytes(kTerminfoDirsSetting)) {
    std::string_view rest = *list;
    while (true) {
      const auto colon = rest.find(':');
      const std::string_view entry = rest.substr(0, colon);
      // An empty entry stands for the system directory, so "/a:" gives /a and then
      // /usr/share/terminfo, and an empty list gives that one directory.
      directories.emplace_back(entry.empty() ? std::string_view("/usr/share/terminfo") : entry);
      if (colon == std::string_view::npos) break;
      rest.remove_prefix(colon + 1);
    }
    return directories;
  }
  if (auto home = settings.bytes(kHomeSetting)) {
    directories.push_back(std::filesystem::path(*home) / ".terminfo");
  }
  for (const char* system :
       {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo", "/boot/system/data/terminfo"}) {
    directories.emplace_back(system);
  }
  return directories;
}

std::optional<std::filesystem::path> find_terminfo_file(
    std::string_view term, const std::vector<std::filesystem::path>& directories) {
  // The name becomes part of a path, so one that could lead out of the directory is refused. An
  // empty name must go as well, because its first character is read below.
  if (term.empty() || term.find('/') != std::string_view::npos || term == "." || term == "..") {
    return std::nullopt;
  }
  // Room for two digits and the ending zero. The unsigned cast keeps bytes from 0x80 up to two
  // digits.
  char hex[3];
  std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(term[0]));
  for (const auto& directory : directories) {
    // Takes the error in place of an exception, so a directory that cannot be examined is passed
    // over like a missing one.
    std::error_code ignored;
    if (!std::filesystem::exists(directory, ignored)) continue;
    // The two layouts in use: xterm is looked for as x/xterm and then as 78/xterm, 78 being the
    // hexadecimal code of x.
    for (const std::string_view subdirectory : {term.substr(0, 1), std::string_view(hex)}) {
      auto candidate = directory / subdirectory / term;
      if (std::filesystem::exists(candidate, ignored)) return candidate;
    }
  }
  return std::nullopt;
}

namespace {

// The steps of a parse say why they refuse a file in `error`.
std::optional<TerminalDescription> parse_description(std::string_view bytes, std::string* error) {
  ByteReader reader(bytes);
  Header header;
  if (!read_header(reader, header, error)) return std::nullopt;

  TerminalDescription description;
  std::string_view names;
  // The header's 12 bytes are even, so names and booleans alone decide the padding: 25 and 38
  // bytes make 63, and one more byte is skipped.
  if (!reader.take(static_cast<std::size_t>(header.names_size), names) ||
      !reader.skip(static_cast<std::size_t>(header.bool_count)) ||
      // Numbers start on an even offset.
      !reader.skip(static_cast<std::size_t>((header.names_size + header.bool_count) % 2))) {
    *error = "truncated names or booleans";
    return std::nullopt;
  }
  description.names = split_names(names);

  // Only one number is kept, but all are read, because that is what moves the reader on to the
  // string offsets.
  for (std::int32_t i = 0; i < header.number_count; ++i) {
    std::int32_t value = 0;
    const bool read =
        header.magic == kExtendedMagic ? reader.read_i32(value) : reader.read_i16(value);
    if (!read) {
      *error = "truncated numbers";
      return std::nullopt;
    }
    // A negative number means absent and leaves the maximum unset, so that no colour is offered
    // later.
    if (static_cast<std::size_t>(i) == kMaxColorsIndex && value >= 0) {
      description.max_colors = value;
    }
  }

  // The count was read from 16 signed bits, so this is at most 32,767 entries. Offsets take 16
  // bits in both formats, unlike the numbers.
  std::vector<std::int32_t> offsets(static_cast<std::size_t>(header.string_count));
  for (auto& offset : offsets) {
    if (!reader.read_i16(offset)) {
      *error = "truncated string offsets";
      return std::nullopt;
    }
  }
  std::string_view table;
  // Whatever follows the string table is left unread.
  if (!reader.take(static_cast<std::size_t>(header.table_size), table)) {
    *error = "truncated string table";
    return std::nullopt;
  }
  // Pairs a position with the member to fill; the pointers lead into the local description.
  const std::pair<std::size_t, std::optional<std::string>*> wanted[] = {
      {kExitAttributeModeIndex, &description.exit_attribute_mode},
      {kOrigPairIndex, &description.orig_pair},
      {kSetForegroundIndex, &description.set_foreground},
      {kSetAForegroundIndex, &description.set_a_foreground},
  };
  for (const auto& [index, value] : wanted) {
    // A position past the last offset means that the file stops before this capability, which
    // counts as absent. An offset that leads outside the table refuses the whole file.
    if (index < offsets.size() && !string_at(table, offsets[index], *value, error)) {
      return std::nullopt;
    }
  }
  return description;
}

std::optional<TerminalDescription> load_description(const std::filesystem::path& file,
                                                    std::string* error) {
  // Checked before reading, so a very large file is not loaded into memory. A missing file also
  // ends here, with the system's message as the reason.
  std::error_code size_error;
  const auto size = std::filesystem::file_size(file, size_error);
  if (size_error || size > kMaxDescriptionSize) {
    *error = size_error ? size_error.message() : "file too large";
    return std::nullopt;
  }
  std::ifstream stream(file, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
  // A file that could not be opened leaves the stream failed without having reached its end.
  if (!stream && !stream.eof()) {
    *error = "cannot read " + file.string();
    return std::nullopt;
  }
  return parse_description(bytes, error);
}

// The reason is used only when nothing was parsed; after a success it is dropped.
std::variant<TerminalDescription, TerminfoError> named(std::optional<TerminalDescription> parsed,
                                                       std::string reason) {
  if (!parsed) return TerminfoError{std::move(reason)};
  return std::move(*parsed);
}

}  // namespace

std::variant<TerminalDescription, TerminfoError> parse_terminfo(std::string_view bytes) {
  std::string reason;
  auto parsed = parse_description(bytes, &reason);
  return named(std::move(parsed), std::move(reason));
}

std::variant<TerminalDescription, TerminfoError> load_terminfo(const std::filesystem::path& file) {
  std::string reason;
  auto loaded = load_description(file, &reason);
  return named(std::move(loaded), std::move(reason));
}

// Holds what the colour functions below need: a maximum, a foreground string and a reset. Red,
// number 1, expands to ESC [31m.
TerminalDescription mintty_description() {
  TerminalDescription description;
  description.names = {"cygwin"};
  description.max_colors = 8;
  description.set_a_foreground = "\x1b[3%p1%dm";
  description.exit_attribute_mode = "\x1b[0m";
  return description;
}

std::optional<TerminalDescription> find_terminal_description(const Settings& settings) {
  const auto term = settings.bytes(kTermSetting);
  // Without TERM the built-in description is not tried either.
  if (!term) return std::nullopt;
  if (auto file = find_terminfo_file(*term, terminfo_directories(settings))) {
    auto loaded = load_terminfo(*file);
    auto* description = std::get_if<TerminalDescription>(&loaded);
    // A file that does not load, or whose strings do not expand, is not final: control goes on to
    // the built-in description, and the reason is dropped.
    if (description && colors_expand(*description)) return std::move(*description);
  }
  // An unset variable compares unequal, as an empty optional differs from one that holds a value.
  if (settings.bytes(kMsysconSetting) == std::optional<std::string>("mintty.exe")) {
    return mintty_description();
  }
  return std::nullopt;
}

// Refuses only strings that are present and fail to expand. A description without colour strings
// passes, and foreground_sequence then returns nothing for it.
bool colors_expand(const TerminalDescription& description) {
  const int zero[] = {0};
  for (const auto* reset : {&description.exit_attribute_mode, &description.orig_pair}) {
    if (*reset && !expand_capability(**reset, zero)) return false;
  }
  // Every colour the report uses, in both numberings.
  for (const int number : {1, 2, 3, 6}) {
    const int ansi[] = {number};
    // The same colour in the older numbering, so that each string is tried with the number it
    // would be given in use.
    const int older[] = {older_color_number(number)};
    if (description.set_a_foreground && !expand_capability(*description.set_a_foreground, ansi)) {
      return false;
    }
    if (description.set_foreground && !expand_capability(*description.set_foreground, older)) {
      return false;
    }
  }
  return true;
}

std::optional<std::string> foreground_sequence(const TerminalDescription& description, int number) {
  // Colours count from 0, so a maximum of 8 allows 0 to 7. An unset maximum allows none.
  if (!description.max_colors || *description.max_colors <= number) return std::nullopt;
  // The string that takes ANSI numbers is preferred; the older one is used only in its absence,
  // with the number converted. If the preferred string fails to expand, the older one is not
  // tried.
  if (description.set_a_foreground) return expand(*description.set_a_foreground, number);
  if (description.set_foreground) {
    return expand(*description.set_foreground, older_color_number(number));
  }
  return std::nullopt;
}

std::optional<std::string> reset_sequence(const TerminalDescription& description) {
  // Leaving all attributes is preferred to restoring the original colour pair.
  const auto& reset =
      description.exit_attribute_mode ? description.exit_attribute_mode : description.orig_pair;
  if (!reset) return std::nullopt;
  // The 0 fills the one parameter that expand passes on, the same value colors_expand tries.
  return expand(*reset, 0);
}

}  // namespace runner
