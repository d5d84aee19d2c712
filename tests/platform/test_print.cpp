// print_text: painting cells, the wrap rules, control bytes, scrolling and the end prompt's row.
#include <gtest/gtest.h>

#include "platform/glyphs.h"
#include "platform/platform.h"
#include "tests/support/harness.h"
#include "tests/support/screen_png.h"

namespace {

using namespace std::string_literals;
using Image = std::vector<uint8_t>;

// The cell as it should look: glyph pixels in the ink, the rest paper, bit by bit.
void expect_cell(Image& image, int row, int column, uint8_t byte, uint8_t ink, uint8_t paper = 0) {
  // Cells are 8 pixels wide and 16 high, with 1-based rows and columns, so row 26, column 50
  // starts at pixel x 392, y 400. Every pixel of the cell is written, so the expected image also
  // records the paper.
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 8; ++x) {
      // One byte per pixel row; the leftmost pixel is the high bit, so x 0 tests 0x80 and x 7
      // tests 0x01.
      const bool set = glyph_rows[byte][static_cast<size_t>(y)] & (0x80 >> x);
      image[static_cast<size_t>((16 * (row - 1) + y) * screen_width + 8 * (column - 1) + x)] = set ? ink : paper;
    }
}

// Both corners are inclusive. For example, x 144 to 159 and y 448 to 463 cover columns 19 and 20
// of row 29.
void fill_box(Image& image, int x0, int y0, int x1, int y1, uint8_t colour) {
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) image[static_cast<size_t>(y * screen_width + x)] = colour;
}

std::string row_text(int row) { return screen_row_text(row); }
// screen_row_text gives all 80 columns, so an expected row is the text followed by blanks up to
// that width.
std::string padded(const std::string& text) { return text + std::string(80 - text.size(), ' '); }
std::string numbered(const char* prefix, int n) {
  std::string text = prefix;
  text += std::to_string(n);
  return text;
}

// Every test starts in screen mode 12: 640 by 480 pixels, 30 text rows of 16 pixels and 80 columns
// of 8. The helpers read the cursor back from the shared screen state.
class Print : public PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    set_screen_mode(12);
  }
  static int row() { return screen_state().cursor_row; }
  static int column() { return screen_state().cursor_column; }
  static bool wrap_pending() { return screen_state().wrap_pending; }
  // The wrap flag defaults to false, so a test that leaves a wrap pending must say so.
  static void expect_cursor(int r, int c, bool wrap = false) {
    EXPECT_EQ(row(), r);
    EXPECT_EQ(column(), c);
    EXPECT_EQ(wrap_pending(), wrap);
  }
};

TEST_F(Print, PaintsEveryCellWholeGlyphInInkRestInPaper) {
  draw_line(0, 0, 639, 479, 9, 2);  // so that the paper shows
  // The expected image starts as the screen after the draw, so only the printed cells may differ
  // from it.
  Image expected = screen_attributes();
  locate_text_cursor(26, 50);
  set_ink_colour(12);
  print_text("K1JT -7.5");
  const std::string printed = "K1JT -7.5";
  for (size_t i = 0; i < printed.size(); ++i)
    expect_cell(expected, 26, 50 + static_cast<int>(i), static_cast<uint8_t>(printed[i]), 12);
  EXPECT_TRUE(screen_matches(expected));
  // Nine bytes from column 50 leave the cursor on column 59.
  expect_cursor(26, 59);
  EXPECT_EQ(row_text(26).substr(49, 9), printed);
  // The index is zero-based: row 25 times 80 plus column 49 is the cell at row 26, column 50.
  EXPECT_EQ(screen_state().cell_ink[25 * 80 + 49], 12);
}

TEST_F(Print, ABlankTurnsItsWholeCellToPaperWhateverTheInk) {
  draw_line(0, 0, 639, 479, 14, 2);
  Image expected = screen_attributes();
  set_ink_colour(7);
  locate_text_cursor(29, 19);
  print_text("  ");
  // Two blank cells take the whole of columns 19 and 20 of row 29 to paper, even though the ink is
  // 7.
  fill_box(expected, 144, 448, 159, 463, 0);
  EXPECT_TRUE(screen_matches(expected));
}

TEST_F(Print, DigitsAndHRSLeaveTheirTopAndBottomTwoPixelRowsPaper) {
  draw_line(0, 0, 639, 479, 9, 2);
  locate_text_cursor(24, 1);
  print_text("0123456789hrs");
  // Pixel rows 0, 1, 14 and 15 of each cell on row 24, which starts at pixel row 368, must stay
  // paper.
  for (int column = 1; column <= 13; ++column)
    for (int y : {0, 1, 14, 15})
      for (int x = 0; x < 8; ++x)
        ASSERT_EQ(screen_pixel(8 * (column - 1) + x, 16 * 23 + y), 0) << "column " << column << " row " << y;
}

TEST_F(Print, TabsWriteBlanksThroughTheNextMultipleOfEight) {
  const struct {
    // A tab goes to the next column of the form 8k+1 beyond the cursor, so 8 goes to 9 and 9 goes
    // to 17.
    int from, to;
  } cases[] = {{1, 9}, {2, 9}, {8, 9}, {9, 17}, {16, 17}, {17, 25}, {65, 73}, {72, 73}};
  for (const auto& c : cases) {
    draw_line(0, 0, 639, 479, 9, 2);
    Image expected = screen_attributes();
    locate_text_cursor(3, c.from);
    print_text("\t");
    // The blanks fill the columns from `from` to `to` minus 1, and pixel rows 32 to 47 are text
    // row 3.
    fill_box(expected, 8 * (c.from - 1), 32, 8 * (c.to - 1) - 1, 47, 0);  // the blanks paint their cells
    EXPECT_TRUE(screen_matches(expected, "from" + std::to_string(c.from))) << c.from;
    expect_cursor(3, c.to);
  }
}

// From column 73 the tab fills columns 73 to 80. Like any byte in column 80, it leaves the cursor
// there with a wrap pending.
TEST_F(Print, ATabIntoColumnEightyEndsLikeAnyLastByte) {
  locate_text_cursor(3, 73);
  print_text("\t");
  expect_cursor(3, 80, true);
  locate_text_cursor(3, 77);
  print_text("\tX");  // 76 + 2 fits; the tab fills 77-80, then X needs the next row
  expect_cursor(4, 2);
  EXPECT_EQ(row_text(4)[0], 'X');
  print_text("AB\tC");
  // The tab after B in column 3 goes from column 4 to column 9, so columns 4 to 8 are blank and C
  // lands in column 9.
  EXPECT_EQ(row_text(4).substr(0, 10), "XAB     C ");
}

TEST_F(Print, TheLastByteInColumnEightyLeavesAWrapPendingUntilTheNextText) {
  print_text(std::string(80, 'A'));
  expect_cursor(1, 80, true);
  // An empty text prints nothing, so the pending wrap survives it.
  print_text("");
  expect_cursor(1, 80, true);
  // B first takes the pending new line and lands on row 2, column 1.
  print_text("B");
  expect_cursor(2, 2);
  EXPECT_EQ(row_text(1), std::string(80, 'A'));
  EXPECT_EQ(row_text(2), padded("B"));
}

TEST_F(Print, LocatingTheCursorCancelsAPendingWrap) {
  print_text(std::string(80, 'A'));
  // Relocating to the same cell clears the flag, so B overwrites column 80 instead of going to row
  // 2, and then sets the flag again.
  locate_text_cursor(1, 80);
  print_text("B");
  EXPECT_EQ(row_text(1), std::string(79, 'A') + "B");
  expect_cursor(1, 80, true);
}

TEST_F(Print, ATextThatWouldPassColumnEightyStartsOnANewLine) {
  locate_text_cursor(5, 75);
  print_text("ABCDEF");  // 74 + 6 = 80: fits
  EXPECT_EQ(row_text(5).substr(74), "ABCDEF");
  expect_cursor(5, 80, true);

  locate_text_cursor(7, 75);
  print_text("ABCDEFG");  // 74 + 7 = 81
  EXPECT_EQ(row_text(7), padded(""));
  EXPECT_EQ(row_text(8), padded("ABCDEFG"));
  expect_cursor(8, 8);

  locate_text_cursor(10, 1);  // from column 1 a long text wraps as it goes
  print_text(std::string(100, 'Z'));
  EXPECT_EQ(row_text(10), std::string(80, 'Z'));
  EXPECT_EQ(row_text(11), padded(std::string(20, 'Z')));
  expect_cursor(11, 21);

  // Four bytes cannot follow on row 7, so the line is left blank. From column 79, 78 plus 3 is 81,
  // so a new line comes first; each 0x1C then moves right, from 14,1 to 14,4.
  locate_text_cursor(13, 79);  // control bytes count in the length too
  print_text("\x1c\x1c\x1c");
  expect_cursor(14, 4);
}

TEST_F(Print, TheNewLineFlagAddsOneNewLineAfterTheText) {
  print_text("AB", 1);
  expect_cursor(2, 1);
  // The pending wrap is taken as the new line the flag asks for, so the cursor moves down once,
  // not twice.
  print_text(std::string(80, 'C'), 1);  // the wrap past column 80 is the new line
  expect_cursor(3, 1);
  print_text("", 1);
  expect_cursor(4, 1);
  print_text(std::string(80, 'D'));
  print_text("", 1);  // ends the pending wrap
  expect_cursor(5, 1);
  // The line feed moves to row 6 and the flag adds row 7.
  print_text("E\n", 1);
  expect_cursor(7, 1);
  EXPECT_EQ(row_text(2), std::string(80, 'C'));
  EXPECT_EQ(row_text(3), padded(""));
  EXPECT_EQ(row_text(4), std::string(80, 'D'));
  EXPECT_EQ(row_text(5), padded("E"));
}

TEST_F(Print, LineFeedAndCarriageReturnTakeANewLineAndControlBytesPaintNothing) {
  draw_line(0, 0, 639, 479, 9, 2);
  const Image before = screen_attributes();
  locate_text_cursor(3, 5);
  print_text("\n");
  expect_cursor(4, 1);
  locate_text_cursor(3, 5);
  // Each carriage return takes a whole new line, so from row 3 two of them reach row 5.
  print_text("\r\r");
  expect_cursor(5, 1);
  // 0x1C moves right, 0x1D left, 0x1E up and 0x1F down: 5,1 goes to 5,3, then 5,2, then 4,2, then
  // 6,2.
  print_text("\x1c\x1c\x1d\x1e\x1f\x1f");
  expect_cursor(6, 2);
  EXPECT_TRUE(screen_matches(before));
}

TEST_F(Print, HomeAndFormFeed) {
  locate_text_cursor(12, 40);
  // Vertical tab homes the cursor without clearing, so AB stays on row 12 and C overwrites row 1,
  // column 1.
  print_text("AB\vC");
  expect_cursor(1, 2);
  EXPECT_EQ(row_text(1), padded("C"));
  EXPECT_EQ(row_text(12).substr(39, 2), "AB");

  draw_line(0, 0, 639, 479, 9, 2);
  locate_text_cursor(20, 20);
  // Form feed clears the whole screen to paper, X included, and Y is printed at the home cell in
  // the starting ink, 15.
  print_text("X\fY");
  Image expected(screen_width * screen_height, 0);
  expect_cell(expected, 1, 1, 'Y', 15);
  EXPECT_TRUE(screen_matches(expected));
  expect_cursor(1, 2);
}

TEST_F(Print, BellWaitsAQuarterSecondAndPaintsNothing) {
  print_text("A\aB");
  EXPECT_EQ(clock.sleeps(), (std::vector<int64_t>{250}));
  EXPECT_EQ(row_text(1), padded("AB"));
}

// A bell within a quarter of a second of the end of the last bell's wait is dropped: it neither
// waits nor paints. The clock stands still between prints here, as work that takes no time.
TEST_F(Print, BellsTooCloseTogetherRingAsOne) {
  const struct {
    const char* name;
    const char* first;
    // The gap is measured from the end of the first print. At 249 ms the bell is dropped, at 250
    // ms it rings. A clock set behind the last bell rings again.
    int64_t between;  // ms the clock moves after the first print (negative: steps back)
    const char* second;
    std::vector<int64_t> sleeps;
  } cases[] = {
      {"three in one text", "A\a\a\aB", 0, "", {250}},
      {"at once, in the next text", "A\aB", 0, "\a", {250}},
      {"just inside the quarter second", "A\aB", 249, "\a", {250}},
      {"a quarter second later", "A\aB", 250, "\a", {250, 250}},
      {"much later, twice", "A\aB", 10000, "\a\a", {250, 250}},
      {"the clock stepped back", "A\aB", -1000, "\a", {250, 250}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    clock.install();  // a new clock forgets the last bell
    clock.clear_sleeps();
    locate_text_cursor(1, 1);
    print_text(c.first);
    // A backward step is made by setting the time directly.
    if (c.between >= 0)
      clock.advance(c.between);
    else
      clock.set_now(clock.now() + c.between);
    print_text(c.second);
    EXPECT_EQ(clock.sleeps(), c.sleeps);
    EXPECT_EQ(row_text(1), padded("AB"));
  }
}

TEST_F(Print, CursorMovesStayInsideTheScrollingArea) {
  const struct {
    int row, column;
    char byte;
    int to_row, to_column;
  } cases[] = {
      {5, 10, 28, 5, 11},  {5, 80, 28, 6, 1},   {29, 80, 28, 29, 80}, {30, 80, 28, 30, 80},
      {30, 5, 28, 30, 6},  {5, 10, 29, 5, 9},   {5, 1, 29, 4, 80},    {1, 1, 29, 1, 1},
      {30, 1, 29, 30, 1},  {29, 1, 29, 28, 80}, {30, 7, 29, 30, 6},   {5, 10, 30, 4, 10},
      {1, 10, 30, 1, 10},  {30, 10, 30, 30, 10}, {5, 10, 31, 6, 10},  {29, 10, 31, 29, 10},
      {30, 10, 31, 30, 10}, {28, 10, 31, 29, 10},
  };
  for (const auto& c : cases) {
    locate_text_cursor(c.row, c.column);
    print_text(std::string(1, c.byte));
    EXPECT_EQ(row(), c.to_row) << c.row << "," << c.column << " byte " << int(c.byte);
    EXPECT_EQ(column(), c.to_column) << c.row << "," << c.column << " byte " << int(c.byte);
  }
}

// Rows 1 to 29 each hold their own number; row 30 holds "row 30"; a box crosses rows 28 to 30.
void fill_rows() {
  for (int r = 1; r <= 29; ++r) {
    locate_text_cursor(r, 1);
    print_text(numbered("line ", r));
  }
  locate_text_cursor(30, 1);
  print_text("row 30");
  // The box crosses the row 29 and row 30 boundary, so any scroll that reached row 30 would split
  // it.
  draw_line(600, 440, 630, 479, 4, 2);
}

// Pixel rows 16 to 463 (text rows 2 to 29) move up by 16, row 29 becomes paper, and pixel rows 464
// to 479 (row 30) are kept.
Image scrolled_once(const Image& image) {
  Image out = image;
  std::copy(image.begin() + 16 * screen_width, image.begin() + 464 * screen_width, out.begin());
  std::fill(out.begin() + 448 * screen_width, out.begin() + 464 * screen_width, 0);
  return out;
}

TEST_F(Print, ANewLineBelowRow29ScrollsRowsOneTo29AndNeverRow30) {
  fill_rows();
  const Image before = screen_attributes();
  locate_text_cursor(29, 10);
  print_text("\n");
  EXPECT_TRUE(screen_matches(scrolled_once(before)));
  expect_cursor(29, 1);
  EXPECT_EQ(row_text(1), padded("line 2"));
  EXPECT_EQ(row_text(28), padded("line 29"));
  EXPECT_EQ(row_text(29), padded(""));
  EXPECT_EQ(row_text(30), padded("row 30"));
}

TEST_F(Print, WrappingOutOfRow29OrRow30ScrollsAndContinuesInRow29) {
  fill_rows();
  const Image before = screen_attributes();
  locate_text_cursor(29, 80);
  // From column 80, 79 plus 2 passes 80, so a new line comes first, and on row 29 that new line
  // scrolls.
  print_text("AB");  // a new line first, and that scrolls
  Image expected = scrolled_once(before);
  expect_cell(expected, 29, 1, 'A', 15);
  expect_cell(expected, 29, 2, 'B', 15);
  EXPECT_TRUE(screen_matches(expected, "from29"));
  expect_cursor(29, 3);

  locate_text_cursor(30, 75);
  // 74 plus 10 is 84, so a new line comes first, and on row 30 it scrolls rows 1 to 29.
  print_text("0123456789");  // from row 30 the new line scrolls rows 1-29 and lands in row 29
  EXPECT_EQ(row_text(28), padded("AB"));
  EXPECT_EQ(row_text(29), padded("0123456789"));
  EXPECT_EQ(row_text(30), padded("row 30"));
  expect_cursor(29, 11);

  locate_text_cursor(30, 1);
  // Starting at column 1 there is no new line first; 80 bytes fill row 30, and the wrap scrolls
  // and puts the last 5 on row 29.
  print_text(std::string(85, 'R'));  // row 30 fills, then the wrap scrolls
  EXPECT_EQ(row_text(30), std::string(80, 'R'));
  EXPECT_EQ(row_text(29), padded("RRRRR"));
  EXPECT_EQ(row_text(28), padded("0123456789"));
}

TEST_F(Print, ManyLinesScrollTheShadowInStepWithThePixels) {
  set_ink_colour(2);
  // Each line from n29 on scrolls, so the 40 lines leave n13 to n40 on rows 1 to 28, an offset of
  // 12.
  for (int i = 1; i <= 40; ++i) print_text(numbered("n", i), 1);
  for (int r = 1; r <= 28; ++r) EXPECT_EQ(row_text(r), padded(numbered("n", r + 12))) << r;
  EXPECT_EQ(row_text(29), padded(""));
  Image expected(screen_width * screen_height, 0);
  for (int r = 1; r <= 28; ++r) {
    const std::string text = numbered("n", r + 12);
    for (size_t i = 0; i < text.size(); ++i) expect_cell(expected, r, static_cast<int>(i) + 1, static_cast<uint8_t>(text[i]), 2);
  }
  EXPECT_TRUE(screen_matches(expected));
  // The per-cell ink record scrolls with the pixels, so row 1 still shows ink 2.
  EXPECT_EQ(screen_state().cell_ink[0], 2);
}

TEST_F(Print, EndPromptRowThirtyIsTheOnlyTextRow) {
  fill_rows();
  draw_line(0, 470, 639, 470, 12, 0);
  const Image before = screen_attributes();
  // Only pixel rows 464 to 479 go to paper, including the line drawn at pixel row 470; the cursor
  // goes to 30,1.
  make_row_30_the_text_area();
  Image expected = before;
  fill_box(expected, 0, 464, 639, 479, 0);
  EXPECT_TRUE(screen_matches(expected, "cleared"));
  expect_cursor(30, 1);
  EXPECT_EQ(row_text(30), padded(""));

  set_ink_colour(7);
  print_text("Press any key to continue");
  const std::string prompt = "Press any key to continue";
  for (size_t i = 0; i < prompt.size(); ++i) expect_cell(expected, 30, static_cast<int>(i) + 1, static_cast<uint8_t>(prompt[i]), 7);
  EXPECT_TRUE(screen_matches(expected, "prompt"));
  expect_cursor(30, 26);

  // 25 plus 70 passes 80, so a new line comes first. In the one-row area that scroll clears row 30
  // only.
  print_text(std::string(70, 'x'));  // the new line there scrolls row 30 alone
  EXPECT_EQ(row_text(30), padded(std::string(70, 'x')));
  EXPECT_EQ(row_text(29), padded("line 29"));
  expect_cursor(30, 71);
  // The first 464 pixel rows are text rows 1 to 29.
  for (size_t i = 0; i < 464 * screen_width; ++i)
    ASSERT_EQ(screen_state().pixels[i], before[i]) << "rows 1-29 untouched, pixel " << i;
}

// A text of many rows in the one-row area: only its last, short row stays, on a cleared row.
TEST_F(Print, ALongTextInTheOneRowAreaLeavesOnlyItsLastRowOnPaper) {
  make_row_30_the_text_area();
  print_text(std::string(70, 'a'));
  // Relocating clears the pending state, so the 251 bytes start at column 1 with no leading new
  // line.
  locate_text_cursor(30, 1);  // the long text starts on the row as it stands
  // Each full row of 80 wraps and clears the row, so 251 bytes leave the last 11 with the cursor
  // on column 12.
  print_text(std::string(3 * 80 + 11, 'b'));
  EXPECT_EQ(row_text(30), padded(std::string(11, 'b')));
  Image expected(screen_width * screen_height, 0);
  for (int c = 1; c <= 11; ++c) expect_cell(expected, 30, c, 'b', 15);
  EXPECT_TRUE(screen_matches(expected));
  expect_cursor(30, 12);
}

TEST_F(Print, ZeroAndHighBytesPaintTheirGlyphs) {
  Image expected = screen_attributes();
  // The std::string literal keeps the leading zero byte, which a plain C string would end at. Zero
  // and bytes above 0x7F are glyphs, not control bytes.
  print_text("\0\xb0\xdb\xfe"s);
  expect_cell(expected, 1, 1, 0, 15);
  expect_cell(expected, 1, 2, 0xB0, 15);
  expect_cell(expected, 1, 3, 0xDB, 15);
  expect_cell(expected, 1, 4, 0xFE, 15);
  EXPECT_TRUE(screen_matches(expected));
  // The row text keeps the raw bytes, the zero byte included.
  EXPECT_EQ(row_text(1).substr(0, 4), "\0\xb0\xdb\xfe"s);
}

TEST_F(Print, EveryPrintMarksTheScreenChanged) {
  const uint64_t generation = screen_state().generation;
  print_text("A");
  EXPECT_GT(screen_state().generation, generation);
}

}  // namespace
