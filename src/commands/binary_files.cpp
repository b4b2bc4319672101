// getf and putf: numbers and texts read from and written into any file at
// a byte offset, little-endian, in widths of 1 (unsigned byte), 2 (16-bit
// integer) and 4 (single-precision number).
#include <cstdint>
#include <cstring>
#include <string>

#include "commands/file_channel.h"
#include "commands/handlers.h"
#include "core/context.h"
#include "lang/error_report.h"
#include "lang/numbers.h"
#include "lang/operands.h"
#include "numerics/group_resize.h"

namespace torva {

namespace {

constexpr int kFileColumn = 6;  // file faults point at the file operand
// Upper bound of the byte count getf accepts for a string; putf is bounded by the length of the
// string it writes.
constexpr float kMaxStringBytes = 1024;

enum class Target { Variable, Array1D, Array2D, String };

// The parsed operands, complete and checked for form before the file is opened. Checks that need
// the file length or the array sizes are left to get_values and put_values.
struct BinaryArgs {
  std::string name;
  Target target = Target::Variable;
  int index = 0;  // letter 1..26, or the digit of $d
  // Width (for a string: byte count), offset and step. Only w must be given: an omitted o stays -1
  // and is refused as negative, and an omitted s stays below any width, which refuses a 1-D array.
  float w = -1, o = -1, s = -1;
  int end_column = 0;  // where range errors of the values go
};

// An error found while the file is open: raised once it is closed.
struct Refusal {
  int number = 0, column = 0;
};

// Returns false with the error already raised, so the caller just returns. No file is open yet,
// which is why errors can be raised directly here.
bool read_binary_args(Context& cx, BinaryArgs& a) {
  if (!read_file_operand(cx, a.name)) return false;
  const size_t q = cx.sh.operand_cursor;
  if (line_length(cx) <= 10) {
    raise_error(cx, err::syntax, int(q));
    return false;
  }
  const char kind = column_char(cx, q);
  // A kind character before "A" is followed by the target; a letter is the
  // target itself, a numeric variable.
  const bool prefixed = static_cast<unsigned char>(kind) < 'A';
  // With "1B" the kind is '1', below 'A' in ASCII, and the target B is one column on; with a plain
  // "B" both are the same column.
  const size_t t = prefixed ? q + 1 : q;
  const char target = column_char(cx, t);
  if (kind != '$' && !is_upper_letter(target)) {
    raise_error(cx, err::unknown_symbol, int(t));
    return false;
  }
  if (kind == '1' || kind == '2') {
    const bool one = kind == '1';
    // Slots are indexed by letter, A = 1 to Z = 26; member 0 means that no array has this letter.
    int member = one ? cx.mem.a1.slot[size_t(target - 'A' + 1)] : cx.mem.a2.slot[size_t(target - 'A' + 1)];
    if (member == 0) {
      raise_error(cx, err::no_such_array, int(t));
      return false;
    }
    a.target = one ? Target::Array1D : Target::Array2D;
    a.index = target - 'A' + 1;
  } else if (kind == '$') {
    if (!is_digit(target)) {
      raise_error(cx, err::unknown_symbol, int(t));
      return false;
    }
    a.target = Target::String;
    a.index = target - '0';
  } else if (prefixed) {
    raise_error(cx, err::syntax, int(q));
    return false;
  } else {
    a.target = Target::Variable;
    a.index = target - 'A' + 1;
  }

  // Changes the line buffer itself, so the size tested in the loop below counts this ';'. The
  // length check above has to come before it.
  cx.sh.line += ';';
  cx.sh.operand_cursor = t + 2;
  float* values[] = {&a.w, &a.o, &a.s};
  for (int i = 0; i < 3; ++i) {
    if (i > 0 && cx.sh.operand_cursor >= cx.sh.line.size()) break;
    if (!read_expression(cx, *values[i])) return false;
  }
  // Saved now because run_binary sets error_column to the file operand before the file is opened.
  a.end_column = cx.sh.error_column;
  // Numeric widths must be exactly 1, 2 or 4: decode takes any other width as 4, and the buffers
  // hold four bytes. A string's w is a byte count, checked later.
  if (a.target != Target::String && a.w != 1 && a.w != 2 && a.w != 4) {
    raise_error(cx, err::bad_value, int(t + 2));
    return false;
  }
  return true;
}

// Builds values byte by byte, so the host's byte order does not matter. Bytes FF FF in width 2
// give 65535, then -1 as int16_t; a single FF gives 255.
float decode(const unsigned char* b, int width) {
  switch (width) {
    case 1: return float(b[0]);
    case 2: return float(int16_t(uint16_t(b[0] | b[1] << 8)));
    default: {
      // Each byte is widened before the shift: as an int, a top byte of 128 or more would not fit
      // when shifted by 24.
      uint32_t bits = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
      float f;
      std::memcpy(&f, &bits, sizeof f);
      return single(f);  // infinities and NaNs are no values of the language
    }
  }
}

// Encodes v in `width` bytes; false when it is outside the range of the width.
bool encode(float v, int width, unsigned char* b) {
  if (width == 4) {
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    for (int i = 0; i < 4; ++i) b[i] = static_cast<unsigned char>(bits >> (8 * i));
    return true;
  }
  if (width == 1) {
    // Written as a negated range so that a NaN, which fails both comparisons, is refused too.
    if (!(v >= 0 && v <= 255)) return false;
    b[0] = static_cast<unsigned char>(round_even(v));
    return true;
  }
  if (!(v >= -32768 && v <= 32767)) return false;
  // Through uint16_t a negative number becomes its two's complement: -2 is 0xFFFE and is stored as
  // FE FF.
  uint16_t u = uint16_t(int16_t(round_even(v)));
  b[0] = static_cast<unsigned char>(u);
  b[1] = static_cast<unsigned char>(u >> 8);
  return true;
}

// Next offset after a step, kept at the end of the file when the step
// would carry it further (nothing is read there).
int64_t advance(int64_t off, int64_t step, int64_t limit) { return step > limit - off ? limit : off + step; }

// Returns its errors instead of raising them, because the file is still open. An offset equal to
// the length is refused, so an empty file has no valid offset.
Refusal get_values(Context& cx, FileChannel& f, const BinaryArgs& a) {
  const int64_t len = f.length();
  if (a.o < 0 || double(a.o) >= double(len)) return {err::bad_parameters, 5};
  int64_t off = round_even(a.o);
  const int w = int(a.w);
  unsigned char b[4];
  auto left = [&] { return len - off; };

  switch (a.target) {
    case Target::Variable:
      // Tested before read_at, which would raise a file fault for missing bytes instead of this
      // error.
      if (left() < w) return {err::bad_file_data, a.end_column};
      f.read_at(off, b, size_t(w));
      cx.mem.var[size_t(a.index)] = decode(b, w);
      return {};
    case Target::Array1D: {
      // A step below the width would make elements overlap; this also catches the omitted step of
      // -1.
      if (!(a.s >= a.w)) return {err::bad_parameters, a.end_column};
      const int64_t step = round_even(a.s);
      ArrayGroup1D& g = cx.mem.a1;
      const int member = g.slot[size_t(a.index)];
      int n = 0;
      // An incomplete element at the end is ignored. With 10 bytes, offset 0, width 4 and step 4,
      // elements come from 0 and 4; at 8 only 2 bytes are left, so n is 2.
      while (n < g.length && left() >= w) {
        f.read_at(off, b, size_t(w));
        g.at(member, ++n) = decode(b, w);
        off = advance(off, step, len);
      }
      // Leaves before the shrink, so a read that found nothing keeps the group's length.
      if (n == 0) return {err::bad_file_data, a.end_column};
      shrink_1d_length(g, n);
      return {};
    }
    case Target::Array2D: {
      ArrayGroup2D& g = cx.mem.a2;
      const int member = g.slot[size_t(a.index)];
      int rows = 0;
      // Elements are packed without a step. The file may end between rows, but not inside one:
      // with 3 columns of width 2, 10 bytes fill one row and two elements, then give an error.
      // Those elements stay stored and the row count is not changed.
      while (rows < g.rows && left() >= w) {
        for (int c = 1; c <= g.cols; ++c) {
          if (left() < w) return {err::bad_file_data, a.end_column};
          f.read_at(off, b, size_t(w));
          g.at(member, rows + 1, c) = decode(b, w);
          off += w;
        }
        ++rows;
      }
      shrink_2d_rows(g, rows);
      return {};
    }
    case Target::String: {
      if (!(a.w >= 1 && a.w <= kMaxStringBytes)) return {err::bad_parameters, a.end_column};
      std::string bytes(size_t(round_even(a.w)), '\0');
      f.read_at(off, bytes.data(), bytes.size());  // refuses bytes past the end
      // Assigned after the read, so a fault in read_at leaves the old string as it was.
      cx.mem.str[size_t(a.index)] = std::move(bytes);
      return {};
    }
  }
  return {};
}

// Unlike reading, an offset equal to the length is allowed and extends the file.
Refusal put_values(Context& cx, FileChannel& f, const BinaryArgs& a) {
  const int64_t len = f.length();
  if (a.o < 0 || double(a.o) > double(len)) return {err::bad_parameters, 5};
  int64_t off = round_even(a.o);
  const int w = int(a.w);
  unsigned char b[4];

  switch (a.target) {
    case Target::Variable:
      if (!encode(cx.mem.var[size_t(a.index)], w, b)) return {err::no_conversion, a.end_column};
      f.write_at(off, b, size_t(w));
      return {};
    case Target::Array1D: {
      if (!(a.s >= a.w)) return {err::bad_parameters, a.end_column};
      const int64_t step = round_even(a.s);
      ArrayGroup1D& g = cx.mem.a1;
      const int member = g.slot[size_t(a.index)];
      for (int i = 1; i <= g.length; ++i) {
        // Elements are encoded and written one at a time: when one does not fit the width, those
        // before it are already in the file.
        if (!encode(g.at(member, i), w, b)) return {err::no_conversion, a.end_column};
        f.write_at(off, b, size_t(w));
        if (i < g.length && step > INT64_MAX - off) raise_fault(fault::kDiskFull);  // no file is that long
        off += step;
      }
      return {};
    }
    case Target::Array2D: {
      ArrayGroup2D& g = cx.mem.a2;
      const int member = g.slot[size_t(a.index)];
      // Row by row without gaps: with 3 columns of width 2, element (2,1) goes to offset o + 6.
      for (int r = 1; r <= g.rows; ++r)
        for (int c = 1; c <= g.cols; ++c) {
          if (!encode(g.at(member, r, c), w, b)) return {err::no_conversion, a.end_column};
          f.write_at(off, b, size_t(w));
          off += w;
        }
      return {};
    }
    case Target::String: {
      const std::string& text = cx.mem.str[size_t(a.index)];
      // An empty string is always refused, since at least one byte must be asked for.
      if (!(a.w >= 1 && double(a.w) <= double(text.size()))) return {err::bad_parameters, a.end_column};
      f.write_at(off, text.data(), size_t(round_even(a.w)));
      return {};
    }
  }
  return {};
}

// Shared frame of both commands: operands, open, transfer, close, then the error. If the body
// leaves by an exception, the channel's destructor releases the file.
template <typename Body>
void run_binary(Context& cx, FileChannel::Access access, Body body) {
  BinaryArgs a;
  if (!read_binary_args(cx, a)) return;
  cx.sh.error_column = kFileColumn;
  FileChannel f(a.name, access);
  Refusal r = body(cx, f, a);
  // An explicit close reports a failure as a fault; the destructor would drop it.
  f.close();  // closed before any error is shown
  if (r.number != 0) raise_error(cx, r.number, r.column);
}

}  // namespace

// Inspect falls back to a read-only open when write access is denied, so getf can read a
// write-protected file; Update has no such fallback.
void cmd_getf(Context& cx) { run_binary(cx, FileChannel::Access::Inspect, get_values); }
void cmd_putf(Context& cx) { run_binary(cx, FileChannel::Access::Update, put_values); }

}  // namespace torva
