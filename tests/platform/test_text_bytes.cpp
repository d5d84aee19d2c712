// The case folding that file names, programs, modules, windows and port names share: ASCII
// letters only. The bytes next to the letter ranges differ by 0x20 too, and Latin-1 has letters
// of its own in both cases; folding either would let one name reach another's file.
#include <gtest/gtest.h>

#include <string>

#include "winapi/text_bytes.h"

namespace {

TEST(AsciiCase, OnlyTheAsciiLettersFold) {
  struct Case {
    const char* a;
    const char* b;
    bool equal;
  };
  const Case cases[] = {
      {"Orbelin020.SET", "orbelin020.set", true},
      {"AZ", "az", true},
      {"@", "`", false},          // 0x40 and 0x60, just below A and a
      {"[", "{", false},          // 0x5B and 0x7B, just above Z and z
      {"\xC0", "\xE0", false},    // Latin-1 A grave in both cases
      {"\xDE", "\xFE", false},    // Latin-1 thorn in both cases
      {"cmd", "cmd.exe", false},  // a prefix is no match
  };
  for (const Case& c : cases) {
    EXPECT_EQ(equal_ignoring_ascii_case(c.a, c.b), c.equal) << c.a << " / " << c.b;
    EXPECT_EQ(equal_ignoring_ascii_case(c.b, c.a), c.equal) << c.b << " / " << c.a;
  }
  EXPECT_EQ(ascii_lowered("A[@Z\xC0"), "a[@z\xC0");
  EXPECT_EQ(ascii_upper('{'), '{');
  EXPECT_EQ(ascii_upper('\xE0'), '\xE0');
}

}  // namespace
