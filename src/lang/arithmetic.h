// The arithmetic of the two evaluators: the five operators and the thirteen
// functions in single precision. Shared by the character scanner and the
// pre-scanned form of a line, so both give the same value to the last bit.
// Each returns 0 or the interpreter error number; an overflow, and zero to
// a negative power, raise their faults.
#pragma once
#include <cmath>
#include <cstdint>

#include "lang/errors.h"
#include "lang/numbers.h"
#include "pc/fault.h"

namespace torva::arithmetic {

constexpr float kDegPerRad = 57.29578f, kHalfPi = 1.570796f, kPi = 3.141593f;

// How strongly an operator binds: "^" before "*" and "/", those before "+"
// and "-"; operators of one strength go from left to right. "=", the end
// of an expression, comes last; anything else (no operator) is 5. The
// character scanner and the pre-scan's compiler both take it from here.
constexpr int operator_priority(int op) {
  switch (op) {
    case '=': return 1;
    case '+':
    case '-': return 2;
    case '*':
    case '/': return 3;
    case '^': return 4;
    default: return 5;
  }
}

// "+", "-" and "*" before their one rounding: exact in double for two
// floats, so every evaluator that rounds this with single() (or checks it
// with fits_single()) gets the same value to the last bit.
[[gnu::always_inline]] inline double basic_exact(char op, float left, float right) {
  return op == '+' ? double(right) + left : op == '-' ? double(left) - right : double(right) * left;
}

// `left` op `right`; "/" by 0 is error 9, except 0/0 under division mode 0
// or 1, which gives the mode's value.
inline int apply_operator(char op, float left, float right, int division_mode, float& out) {
  switch (op) {
    case '+':
    case '-':
    case '*': out = single(basic_exact(op, left, right)); return 0;
    case '/':
      if (right == 0) {
        if (division_mode == -1 || left != 0) return err::division_by_zero;
        out = float(division_mode);
      } else {
        out = single(double(left) / right);
      }
      return 0;
    default:  // '^'
      if (left < 0 && right != std::trunc(right)) return err::bad_power;
      if (left == 0 && right < 0) raise_fault(fault::kDivisionByZero);
      out = single(std::pow(double(left), double(right)));
      return 0;
  }
}

// Four characters as one number, the first in the low byte.
constexpr uint32_t pack_name(const char* s) {
  return uint32_t(uint8_t(s[0])) | uint32_t(uint8_t(s[1])) << 8 | uint32_t(uint8_t(s[2])) << 16 |
         uint32_t(uint8_t(s[3])) << 24;
}

// The functions by name as written after "&", "(" included; the index + 1
// is the function's number.
inline constexpr uint32_t kFunctionNames[] = {
    pack_name("SIN("), pack_name("COS("), pack_name("TAN("), pack_name("ASN("), pack_name("ACS("),
    pack_name("ATN("), pack_name("EXP("), pack_name("LOG("), pack_name("INT("), pack_name("ABS("),
    pack_name("SGN("), pack_name("SQR("), pack_name("FRC(")};

// The four characters after "&" as a name is matched: ASCII letters
// upper-cased, packed.
constexpr uint32_t function_name(const char* s) {
  char u[4];
  for (int k = 0; k < 4; ++k) u[k] = s[k] >= 'a' && s[k] <= 'z' ? char(s[k] - 32) : s[k];
  return pack_name(u);
}

// Number 1..13 of the function named by four upper-case characters, packed;
// 0 for none.
constexpr int function_number(uint32_t name) {
  for (int k = 0; k < 13; ++k)
    if (kFunctionNames[k] == name) return k + 1;
  return 0;
}

// Function 1..13 (SIN COS TAN ASN ACS ATN EXP LOG INT ABS SGN SQR FRC) of x.
// Inlined where it is called, so that the value stays in a register.
[[gnu::always_inline]] inline int apply_function(int f, float value, bool degrees, float& out) {
  double x = value;
  switch (f) {
    case 1:
    case 2:
    case 3: {
      if (degrees) x = single(x / kDegPerRad);
      if (f == 1) out = single(std::sin(x));
      else if (f == 2) out = single(std::cos(x));
      else out = single(double(single(std::sin(x))) / single(std::cos(x)));
      return 0;
    }
    case 4:
    case 5: {
      if (std::fabs(x) > 1) return err::trig_argument;
      float r;
      if (f == 4 && std::fabs(x) == 1) r = x < 0 ? -kHalfPi : kHalfPi;
      else if (f == 5 && x == 1) r = 0;
      else if (f == 5 && x == -1) r = kPi;
      else {
        float q = single(std::atan(single(x / single(std::sqrt(single(1 - single(x * x)))))));
        r = f == 4 ? q : single(double(kHalfPi) - q);
      }
      out = degrees ? single(double(r) * kDegPerRad) : r;
      return 0;
    }
    case 6: {
      float r = single(std::atan(x));
      out = degrees ? single(double(r) * kDegPerRad) : r;
      return 0;
    }
    case 7: out = single(std::exp(x)); return 0;
    case 8:
      if (x <= 0) return err::log_argument;
      out = single(std::log(x));
      return 0;
    case 9: out = float(std::trunc(x)); return 0;
    case 10: out = std::fabs(value); return 0;
    case 11: out = x > 0 ? 1.0f : x < 0 ? -1.0f : 0.0f; return 0;
    case 12:
      if (x < 0) return err::root_argument;
      out = single(std::sqrt(x));
      return 0;
    case 13: out = single(x - std::trunc(x)); return 0;
    default: out = value; return 0;  // none
  }
}

}  // namespace torva::arithmetic
