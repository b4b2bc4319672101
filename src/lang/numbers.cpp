// Single precision, rounding to integers, and the decimal forms of numbers.
#include "lang/numbers.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "lang/decimal_text.h"
#include "pc/fault.h"

namespace torva {

namespace {

// Exact decimal digits of a float: a small big number in base 10^9.
// m * 5^149 (the smallest exponent) needs about 112 digits; 2^128 needs 39.
struct Decimal {
  static constexpr uint32_t kBase = 1000000000;
  std::array<uint32_t, 16> limb{};  // least significant first
  int used = 1;

  void mul(uint32_t f) {
    uint64_t carry = 0;
    for (int i = 0; i < used; i++) {
      uint64_t t = uint64_t(limb[i]) * f + carry;
      limb[i] = uint32_t(t % kBase);
      carry = t / kBase;
    }
    while (carry) {
      limb[used++] = uint32_t(carry % kBase);
      carry /= kBase;
    }
  }
  void mul_pow(uint32_t base, int n, uint32_t chunk, int chunk_n) {
    for (; n >= chunk_n; n -= chunk_n) mul(chunk);
    uint32_t rest = 1;
    while (n-- > 0) rest *= base;
    if (rest != 1) mul(rest);
  }
  // The decimal digits, most significant first, without leading zeros.
  int digits(char* out) const {
    char top[10];
    int t = 0;
    for (uint32_t v = limb[used - 1]; v; v /= 10) top[t++] = char('0' + v % 10);
    int n = 0;
    while (t) out[n++] = top[--t];
    for (int i = used - 2; i >= 0; i--, n += 9) {
      uint32_t v = limb[i];
      for (int k = 8; k >= 0; k--, v /= 10) out[n + k] = char('0' + v % 10);
    }
    return n;
  }
};

}  // namespace

std::string number_text(float v) {
  std::string out(1, v < 0 ? '-' : ' ');
  float a = std::fabs(v);
  if (std::isnan(a) || std::isinf(a)) {
    out += "INF";  // cannot be produced by single(); kept printable anyway
    return out;
  }
  // value = D * 10^e with D the seven rounded digits.
  uint32_t d = 0;
  int e = 0;
  if (a != 0) {
    int bexp;
    double frac = std::frexp(double(a), &bexp);   // a = frac * 2^bexp
    uint32_t m = uint32_t(std::ldexp(frac, 24));  // 24-bit integer mantissa
    int p2 = bexp - 24;                           // a = m * 2^p2
    while ((m & 1) == 0) m >>= 1, p2++;
    Decimal x;
    x.limb[0] = m % Decimal::kBase;
    if (m >= Decimal::kBase) x.limb[1] = m / Decimal::kBase, x.used = 2;
    int p10 = 0;  // a = x * 10^p10
    if (p2 >= 0) {
      x.mul_pow(2, p2, 1u << 29, 29);
    } else {
      x.mul_pow(5, -p2, 1220703125u, 13);  // m * 2^-k = m * 5^k / 10^k
      p10 = p2;
    }
    char buf[160];
    int n = x.digits(buf);
    // Seven digits, then the first dropped digit decides (half up on the
    // exact expansion).
    for (int i = 0; i < 7; i++) d = d * 10 + (i < n ? uint32_t(buf[i] - '0') : 0);
    e = p10 + n - 7;
    if (n > 7 && buf[7] >= '5') {
      if (++d == 10000000) d = 1000000, e++;
    }
    while (d % 10 == 0) d /= 10, e++;
  }
  char digits[8];
  int k = std::snprintf(digits, sizeof digits, "%u", d);
  if (e > 7 || e < -7 || e + k > 7) {
    out += digits[0];
    if (k > 1) {
      out += '.';
      out.append(digits + 1, k - 1);
    }
    int x = e + k - 1;
    char ex[16];
    std::snprintf(ex, sizeof ex, "E%c%02d", x < 0 ? '-' : '+', x < 0 ? -x : x);
    out += ex;
  } else if (e + k <= 0) {
    out += '.';
    out.append(size_t(-(e + k)), '0');
    out.append(digits, k);
  } else if (e >= 0) {
    out.append(digits, k);
    out.append(size_t(e), '0');
  } else {
    out.append(digits, k + e);
    out += '.';
    out.append(digits + k + e, -e);
  }
  return out;
}

std::string print_form(float v) { return number_text(v) + ' '; }

// Accepted: leading blanks, one sign, digits with at most one point, and an
// exponent "E" or "e" (also "D" or "d", the double-precision letter of the
// old BASICs) with an optional sign, taken only when a digit follows it.
// Blanks inside a number end it. A number too large for single precision is
// the overflow fault; one too small becomes 0 (or a denormal).
float text_to_number(std::string_view t) {
  size_t i = 0, n = t.size();
  while (i < n && t[i] == ' ') i++;
  bool neg = false;
  if (i < n && (t[i] == '+' || t[i] == '-')) neg = t[i++] == '-';
  // Significant digits (from the first non-zero one) and the number of
  // integer-part digits before the first of them.
  char sig[128];
  int nsig = 0;
  long mag = 0;  // the value lies in [10^(mag-1), 10^mag) before the exponent
  bool point = false, any_digit = false;
  for (; i < n; i++) {
    char c = t[i];
    if (c >= '0' && c <= '9') {
      any_digit = true;
      if (nsig == 0 && c == '0') {
        if (point) mag--;
        continue;
      }
      if (!point) mag++;
      if (nsig < int(sizeof sig)) sig[nsig++] = c;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (!any_digit || nsig == 0) return 0;
  long exp = 0;
  if (i < n && (t[i] == 'E' || t[i] == 'e' || t[i] == 'D' || t[i] == 'd')) {
    size_t j = i + 1;
    bool eneg = false;
    if (j < n && (t[j] == '+' || t[j] == '-')) eneg = t[j++] == '-';
    for (; j < n && t[j] >= '0' && t[j] <= '9'; j++)
      if (exp < 100000) exp = exp * 10 + (t[j] - '0');
    if (eneg) exp = -exp;
  }
  mag += exp;
  if (mag > 40) raise_fault(fault::kOverflow);
  if (mag < -60) return 0;
  // The clean digits go to the exact library conversion: sig * 10^(mag - nsig).
  char buf[160];
  size_t len = 0;
  if (neg) buf[len++] = '-';
  for (int k = 0; k < nsig; k++) buf[len++] = sig[k];
  buf[len++] = 'e';
  len = size_t(std::to_chars(buf + len, buf + sizeof buf, mag - nsig).ptr - buf);
  float f = 0;
  if (decimal_to_binary(std::string_view(buf, len), f) == std::errc()) return f;
  if (mag > 0) raise_fault(fault::kOverflow);
  double d = 0;  // below the normal range: let the double round into a denormal
  decimal_to_binary(std::string_view(buf, len), d);
  return single(d);
}

}  // namespace torva
