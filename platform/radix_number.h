// The &H (hexadecimal) and &O (octal) whole numbers of number fields and text_to_number: one
// scanner, fed the bytes after the letter one at a time.
#pragma once
#include <cstdint>

// 16 after H or h, 8 after O or o, else 0 (no such number: it reads as 0).
constexpr unsigned radix_after_ampersand(int letter) {
  if (letter == 'H' || letter == 'h') return 16;
  if (letter == 'O' || letter == 'o') return 8;
  return 0;
}

// Whether zeros before the first other digit count towards the digit limit. Each caller says
// which, where it chooses.
enum class LeadingZeros { count, skip };

// The digits, as a 64-bit two's-complement number; more than 16 hexadecimal digits, or more than
// 22 octal ones or 22 with a first digit above 1, overflow.
class RadixNumber {
 public:
  RadixNumber(unsigned radix, LeadingZeros zeros) : radix_(radix), zeros_(zeros) {}

  // Takes the byte when it is a digit of the radix; false (the byte not taken) ends the number.
  bool take(int byte) {
    const int digit = digit_of(byte);
    if (digit < 0 || static_cast<unsigned>(digit) >= radix_) return false;
    value_ = value_ * radix_ + static_cast<unsigned>(digit);
    if (counted_ == 0 && digit == 0 && zeros_ == LeadingZeros::skip) return true;
    if (counted_ == 0) first_ = digit;
    if (counted_ < 1'000'000) ++counted_;  // far beyond the limit: no wrap on an endless run
    return true;
  }

  bool overflow() const {
    return radix_ == 16 ? counted_ > 16 : counted_ > 22 || (counted_ == 22 && first_ > 1);
  }
  // The digits' low 64 bits as a two's-complement number (an extended real holds it exactly).
  int64_t value() const { return static_cast<int64_t>(value_); }

 private:
  static int digit_of(int byte) {
    if (byte >= '0' && byte <= '9') return byte - '0';
    if (byte >= 'A' && byte <= 'F') return byte - 'A' + 10;
    if (byte >= 'a' && byte <= 'f') return byte - 'a' + 10;
    return -1;
  }

  unsigned radix_;
  LeadingZeros zeros_;
  uint64_t value_ = 0;
  int64_t counted_ = 0;
  int first_ = 0;
};
