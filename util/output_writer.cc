#include "util/output_writer.h"

#include <cstring>

#include "util/platform.h"

namespace tonbrel {

namespace {

constexpr char kLineFeed = '\n';
constexpr std::string_view kLineEnd = "\r\n";
constexpr char kPercent = '%';
constexpr int kDecimalBase = 10;
// Enough for the sign and the ten digits of the widest int.
constexpr std::size_t kMaxNumberBytes = 12;

constexpr int kSmallNumberCount = 1000;
constexpr int kSmallNumberDigits = 3;

// "000" to "999".
struct SmallNumbers {
  consteval SmallNumbers() {
    for (int n = 0; n < kSmallNumberCount; ++n) {
      digits[n][0] = static_cast<char>('0' + n / 100);
      digits[n][1] = static_cast<char>('0' + n / 10 % 10);
      digits[n][2] = static_cast<char>('0' + n % 10);
    }
  }
  char digits[kSmallNumberCount][kSmallNumberDigits] = {};
};
constexpr SmallNumbers kSmallNumbers;

// A conversion of a print() format, as it follows its '%'.
struct Conversion {
  bool left_align = false;
  bool zero_fill = false;
  std::size_t width = 0;
  char kind = 0;  // 'd', 's', '%', or anything else for a malformed one
  std::size_t length = 0;
};

bool is_digit(char c) { return c >= '0' && c <= '9'; }

Conversion parse_conversion(std::string_view text) {
  Conversion conversion;
  std::size_t i = 0;
  for (; i < text.size() && (text[i] == '-' || text[i] == '0'); ++i) {
    (text[i] == '-' ? conversion.left_align : conversion.zero_fill) = true;
  }
  for (; i < text.size() && is_digit(text[i]); ++i) {
    conversion.width = conversion.width * kDecimalBase + (text[i] - '0');
  }
  if (i < text.size()) conversion.kind = text[i++];
  conversion.length = i;
  return conversion;
}

// Writes `value` in decimal at the end of `digits` and returns the text.
std::string_view format_decimal(int value, char (&digits)[kMaxNumberBytes]) {
  unsigned magnitude = value < 0 ? 0u - static_cast<unsigned>(value)
                                 : static_cast<unsigned>(value);
  std::size_t start = kMaxNumberBytes;
  do {
    digits[--start] = static_cast<char>('0' + magnitude % kDecimalBase);
    magnitude /= kDecimalBase;
  } while (magnitude != 0);
  if (value < 0) digits[--start] = '-';
  return std::string_view(digits + start, kMaxNumberBytes - start);
}

}  // namespace

void OutputWriter::append_in_chunks(const char* bytes, std::size_t size) {
  while (size > 0 && error_ == 0) {
    if (used_ == kBufferSize) flush();
    std::size_t room = kBufferSize - used_;
    std::size_t chunk = size < room ? size : room;
    std::memcpy(buffer_ + used_, bytes, chunk);
    used_ += chunk;
    bytes += chunk;
    size -= chunk;
  }
}

void OutputWriter::write(std::string_view bytes) {
  // A note name or a mark: a look at each byte is cheaper than a search.
  constexpr std::size_t kShortText = 8;
  if (bytes.size() <= kShortText) {
    for (char byte : bytes) {
      byte == kLineFeed ? append(kLineEnd.data(), kLineEnd.size())
                        : append(&byte, 1);
    }
    return;
  }
  for (;;) {
    std::size_t line_feed = bytes.find(kLineFeed);
    if (line_feed == std::string_view::npos) break;
    append(bytes.data(), line_feed);
    append(kLineEnd.data(), kLineEnd.size());
    bytes.remove_prefix(line_feed + 1);
  }
  append(bytes.data(), bytes.size());
}

void OutputWriter::write_zero_filled(int value, int min_digits) {
  if (value >= 0 && value < kSmallNumberCount &&
      min_digits <= kSmallNumberDigits) {
    // Step numbers and octaves: the digits come ready from the table.
    int digits = value >= 100 ? 3 : value >= 10 ? 2 : 1;
    if (digits < min_digits) digits = min_digits;
    append(kSmallNumbers.digits[value] + kSmallNumberDigits - digits, digits);
    return;
  }
  char digits[kMaxNumberBytes];
  std::size_t start = format_decimal(value, digits).data() - digits;
  std::size_t lowest_start = min_digits < static_cast<int>(kMaxNumberBytes)
                                 ? kMaxNumberBytes - min_digits
                                 : 0;
  while (start > lowest_start) digits[--start] = '0';
  append(digits + start, kMaxNumberBytes - start);
}

void OutputWriter::write_blanks(std::size_t count) {
  static constexpr char kBlanks[] = "                                ";
  constexpr std::size_t kBlanksSize = sizeof(kBlanks) - 1;
  for (; count > kBlanksSize; count -= kBlanksSize)
    append(kBlanks, kBlanksSize);
  append(kBlanks, count);
}

void OutputWriter::write_argument(std::string_view conversion_text,
                                  const FormatArg* arg) {
  Conversion conversion = parse_conversion(conversion_text);
  char digits[kMaxNumberBytes];
  std::string_view text;
  if (conversion.kind == 'd') {
    text =
        arg->is_text ? std::string_view() : format_decimal(arg->number, digits);
  } else {
    text = arg->is_text ? arg->text : std::string_view();
  }
  std::size_t padding =
      conversion.width > text.size() ? conversion.width - text.size() : 0;
  if (conversion.left_align) {
    write(text);
    write_blanks(padding);
  } else if (conversion.zero_fill && conversion.kind == 'd') {
    bool negative = !text.empty() && text.front() == '-';
    if (negative) append(text.data(), 1);
    for (; padding > 0; --padding) append("0", 1);
    append(text.data() + negative, text.size() - negative);
  } else {
    write_blanks(padding);
    write(text);
  }
}

void OutputWriter::print(std::string_view format,
                         std::initializer_list<FormatArg> args) {
  const FormatArg* next_arg = args.begin();
  for (;;) {
    std::size_t percent = format.find(kPercent);
    if (percent == std::string_view::npos) break;
    write(format.substr(0, percent));
    format.remove_prefix(percent + 1);
    Conversion conversion = parse_conversion(format);
    std::string_view conversion_text = format.substr(0, conversion.length);
    format.remove_prefix(conversion.length);
    if (conversion.kind == 'd' || conversion.kind == 's') {
      if (next_arg != args.end()) write_argument(conversion_text, next_arg++);
    } else if (conversion.kind == kPercent) {
      append(&kPercent, 1);
    } else {
      append(&kPercent, 1);
      write(conversion_text);
    }
  }
  write(format);
}

int OutputWriter::flush() {
  if (error_ == 0 && used_ > 0) error_ = sink_(context_, buffer_, used_);
  used_ = 0;
  return error_;
}

int file_sink(void* context, const char* bytes, std::size_t size) {
  return write_fully(*static_cast<const int*>(context), bytes, size);
}

}  // namespace tonbrel
