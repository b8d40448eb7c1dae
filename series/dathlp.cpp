/*
 * Runs a menu that shows a sample screen for each input format. The samples are constant tables of
 * text that are printed and not parsed here. dathlp prints the menu, reads a line and acts on its
 * first character, and a sample screen ends in a pause before the menu returns. One-part screens
 * go through example, the two-part one through multiple_columns, and both print their text with
 * show. The caller's file is used only when the answer is handed on to snoop.
 */
#include "series/dathlp.h"

#include <cctype>
#include <initializer_list>
#include <span>
#include <string>

#include "platform/console.h"

namespace {

// The example screens, each line shown with one leading blank.
const char* const decadal_example[] = {
    "HBM01A  1940   176   198   164   188   214   148   188    66   150    88",
    "HBM01A  1950   100   191   179    73   134   194   161   200   188    56",
    "HBM01A  1960   195    43   254   160   106   181    99    89   223   160",
    "HBM01A  1970   178   254   180   161   141   203   260    78    99   202",
    "HBM01A  1980    78   173   139   229    43   211   238    56    80   234",
    "HBM01A  1990   191    50   117   239    47   250   108   161   192   224",
    "HBM01A  2000   178    62   236 -9999",
    "HBM01B  1740   220   248   272   110    58    46    50    92   104    32",
    "HBM01B  1750   265   254   129   212   231   265   139   131   216   235",
    "HBM01B  1760   177   143   276   269    64   254   123    54    39    64",
    "HBM01B  1770   156    85    96   277   202   141   229   190   248   107",
    "HBM01B  1780   137   159   243   128   176   119   166   179   134   179",
    "HBM01B  1790   156 -9999",
};

// Two blocks, raw and std, cover the same decades. The fields have fixed widths and may touch:
// "19501120 381264 38" is 1950, then 1120 with 38, then 1264 with 38. The spacing is therefore
// part of the example and must survive any edit.
const char* const index_example[] = {
    "tst1a.raw -- no data title --                             1st itrdb line missing  raw",
    "tst1a.raw -- no data title --                             2nd itrdb line missing  raw",
    "tst1a.raw -- no data title --                             3rd itrdb line missing  raw",
    "tst1a.1950 356 38 439 38 276 38 132 38 424 38 423 38 258 38 295 38 379 38 382 38  raw",
    "tst1a.1960 218 38 562 38 272 38 449 38 568 38 575 38 114 38 538 38 243 38 410 38  raw",
    "tst1a.1970 443 38 456 38 183 38 457 38 540 38 267 38 593 38 377 38 563 38 392 38  raw",
    "tst1a.1980 391 36 153 36 465 36 435 36 208 36 424 36 525 36 393 36 236 36 245 36  raw",
    "tst1a.1990 163 36 132 36 346 36 537 36 427 36 347 36 145 36 276 36 509 36 134 36  raw",
    "tst1a.2000 507 32 295 32 505 329990  09990  09990  09990  09990  09990  09990  0  raw",
    "tst1a.std -- no data title --                             1st itrdb line missing  std",
    "tst1a.std -- no data title --                             2nd itrdb line missing  std",
    "tst1a.std -- no data title --                             3rd itrdb line missing  std",
    "tst1a.19501120 381264 38 903 38 306 381269 381307 38 806 38 812 381183 381229 38  std",
    "tst1a.19601020 38 754 38 620 38 900 381037 381387 381025 38 721 38 645 381219 38  std",
    "tst1a.19701229 381379 38 646 38 986 381335 381200 38 938 381164 38 885 381117 38  std",
    "tst1a.1980 841 36 636 36 917 36 607 36 678 36 710 361214 361148 36 632 36 802 36  std",
    "tst1a.19901017 36 898 361225 36 869 36 759 361306 36 643 36 947 36 921 36 968 36  std",
    "tst1a.2000 741 32 986 32 985 329990  09990  09990  09990  09990  09990  09990  0  std",
};

// Three series stacked in one column, each a name, a whole number such as 1771 and then one value
// per line. The blocks differ in length (3, 5 and 4 values) to show that they need not match.
const char* const zerido_example[] = {
    "abscdef",
    "1771",
    "0.1",
    "0.2",
    "0.3",
    "...",
    "..",
    "bbscdef",
    "1772",
    "0.2",
    "0.2",
    "0.4",
    "0.5",
    "0.6",
    "...",
    "..",
    "cbscdef",
    "1773",
    "0.3",
    "0.2",
    "0.5",
    "0.6",
    "...",
    "..",
};

// The marker fills the years a series lacks: the first column has values from 1947, the second
// from 1950, the fifth from 1952. The heading row is printed by multiple_columns, so a change of
// column widths has to be made there too.
const char* const multi1[] = {
    " 1944  *******  *******   3.2260   6.0800  *******   ",
    " 1945  *******  *******   4.4056   0.9346  *******   ",
    " 1946  *******  *******   3.7153   2.6941  *******   ",
    " 1947   0.8480  *******   3.5446   0.7250  *******   ",
    " 1948   3.1019  *******   0.9191   1.0443  *******   ",
    " 1949   3.0471  *******   5.4611   1.2428  *******   ",
    " 1950   1.8394   4.2646   6.1863   3.9626  *******   ",
    " 1951   2.8801   6.3575   0.7795   5.6508  *******   ",
    " 1952   2.2377   1.3655   1.2068   2.3509   5.3968   ",
    " 1953   1.5844   3.9896   4.3335   2.7344   3.7865   ",
    " 1954   0.8767   0.8576   1.7358   4.5824   3.0656   ",
    " 1955   2.3849   4.0134   3.2191   2.2986   5.2663   ",
    " 1956   4.6940   1.9646   3.9465   3.6512   5.7508   ",
    " 1957   4.8767   2.2276   6.3810   1.2084   3.0087   ",
};

// The same layout with a number as filler: here the first column starts in 1945, the second in
// 1948 and the fifth in 1950.
const char* const multi2[] = {
    "  1941  -9.9     -9.9      2.8200   3.3580  -9.9  ",
    "  1942  -9.9     -9.9      3.4338   0.7352  -9.9  ",
    "  1943  -9.9     -9.9      4.5093   5.0874  -9.9  ",
    "  1944  -9.9     -9.9      3.9382   5.7529  -9.9  ",
    "  1945   2.3825  -9.9      4.6718   4.0662  -9.9  ",
    "  1946   3.9794  -9.9      3.2372   5.5398  -9.9  ",
    "  1947   6.1681  -9.9      3.3446   4.4849  -9.9  ",
    "  1948   0.8640   4.7090   4.3828   6.4586  -9.9  ",
    "  1949   5.4315   2.2076   2.8147   4.5119  -9.9  ",
    "  1950   0.6354   3.2702   1.5083   1.2026   0.8537",
    "  1951   5.1094   1.2760   1.9857   2.8457   5.7285",
    "  1952   0.9835   3.1951   3.7966   5.8003   5.4157",
    "  1953   5.6839   2.1705   2.9918   2.6526   5.8052",
};

const char* const so_weiter = "und so veite, und so veite, ... ";

// The blank is added here, so a row that needs a deeper indent carries its own extra blanks, as
// those of multi1 and multi2 do.
void show(std::span<const char* const> lines) {
  for (const char* l : lines) con_line(std::string(" ") + l);
}

// Takes the braced lists, while the named tables convert to a span directly. The span only points
// at the list's storage, which lasts until the call ends, long enough for printing.
void show(std::initializer_list<const char*> lines) { show(std::span(lines.begin(), lines.size())); }

// Heading, "Example:" and the lines of a one-part screen, then the pause.
void example(const char* heading, std::span<const char* const> lines) {
  con_line("");
  show({heading});
  con_line("");
  show({"Example:"});
  con_line("");
  show(lines);
  show({so_weiter});
  // Without this pause the menu would follow at once and push the example up the screen.
  con_pause(" <Hit Return to continue>");
}

void multiple_columns() {
  con_line("");
  // The 6 counts the year column plus five series columns, so it has to change with the width of
  // the two tables.
  show({"Multiple Columns", "This format requires you to provide the total number ",
        "of columns in your file (e.g., 6 in the examples below)",
        "along with the sentinel value or character string used ",
        "as a spacer to keep the rows correctly aligned by year. "});
  con_line("");
  show({"Example 1:  Sentinel = ******* "});
  con_line("");
  show({" YEAR   HKTC01A  HKTC01B  HKTC01C  HKTC01D  HKTC25A "});
  show(multi1);
  show({" ....   ......  .......  .......  .......  .......  ", so_weiter});
  // Holds the first table until the user has read it, before the second is printed.
  con_pause("  <Hit Return to continue>");
  con_line("");
  show({"Example 2:  Sentinel = -9.9 "});
  con_line("");
  show({"  year   HKTC01A  HKTC01B  HKTC01C  HKTC01D  HKTC25A "});
  show(multi2);
  show({" ....   ......  .......  .......  .......  .....   ", so_weiter});
  con_pause(" <Hit Return to continue>");
}

}  // namespace

void dathlp(TextFile& unit) {
  con_line("");
  con_line("Select a file type to see an example.");
  for (;;) {
    con_line("");
    con_line("_____   Input Format Help Menu    _____");
    con_line("Raw ring-widths (mm-decade)          [1] ");
    con_line("Chronologies (index-decade)          [2] ");
    con_line("Zerido Column                        [3]");
    con_line("Multiple Columns                     [4]");
    con_line("Enter zero when finished             [0]");
    con_line("Enter H for further help");
    con_line(std::string(40, '_'));
    con_prompt("Enter a value between  [0-4]       : ");
    const std::string answer = con_read();
    // Only the first character counts: "12" shows screen 1, and " 3" leaves the menu because it
    // begins with a blank.
    const char c = answer.empty() ? ' ' : answer[0];
    // Must come before the digit test, since a blank is no digit and would otherwise go to snoop.
    if (c == ' ' || c == '0') return;  // a blank reads as 0
    // Any other non-digit counts as a call for help, so "h", "x" and "-1" act like "H". The cast
    // is needed because isdigit is undefined for negative char values.
    if (!std::isdigit(static_cast<unsigned char>(c))) {
      snoop(unit);
    } else if (c == '1') {
      example("rrw - decade format", decadal_example);
    } else if (c == '2') {
      example("chronology - index format", index_example);
    } else if (c == '3') {
      example("Zerido Column", zerido_example);
    } else if (c == '4') {
      // Only the digits 5 to 9 get here; after the message the loop shows the menu again.
      multiple_columns();
    } else {
      con_line("");
      con_line("You must enter a value between 0 and 4");
      con_line("");
    }
  }
}
