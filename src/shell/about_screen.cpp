// The about screen shown at start and the usage text of "/?".
#include "shell/about_screen.h"

#include "core/context.h"
#include "home_sizes.h"
#include "pc/cp866.h"
#include "shell/startup.h"

namespace torva {

// A monitor with an "M" on its screen, its stand and a keyboard.
const std::array<std::string_view, 9> kAboutLogo = {
    "╔═══════╗", "║█▀▄ ▄▀█║", "║█  ▀  █║", "║█     █║", "║▀     ▀║",
    "╚═══╤═══╝", "  ══╧══  ", "┌┬┬┬┬┬┬┬┐", "└┴┴┴┴┴┴┴┘",
};

const std::string_view kAboutCredit = "Новая редакция для Linux на C++20";

std::string_view russian_plural(long n, std::string_view one, std::string_view few, std::string_view many) {
  // The sign plays no part in the choice: -3 takes the same form as 3.
  long m = n < 0 ? -n : n;
  long tens = m % 100, units = m % 10;
  // Tested before the last digit, because 11 to 14 end in 1 to 4 yet take `many`: 12 and 112 give
  // `many`, 22 gives `few`. Zero falls through to `many`.
  if (tens >= 11 && tens <= 14) return many;
  if (units == 1) return one;
  if (units >= 2 && units <= 4) return few;
  return many;
}

std::string count_lines_ru(long n) {
  // Only the noun needs converting, as digits and the space are the same bytes in CP866.
  return std::to_string(n) + ' ' + ru(russian_plural(n, "строка", "строки", "строк"));
}

std::string count_bytes_ru(long n) {
  return std::to_string(n) + ' ' + ru(russian_plural(n, "байт", "байта", "байт"));
}

std::vector<std::string> usage_lines() {
  const std::string name = "`torva.exe";
  return {
      "`TORVA.EXE" + ru("` - текстовый миниредактор и интерпретатор языка `Mirtel`."),
      ru("Информация содержится в файле помощи `TORVA.HLP` (") + count_lines_ru(home::kHelpLines) + ", " +
          count_bytes_ru(home::kHelpBytes) + ")",
      ru("и программе-примере `sample.mrt` (") + count_lines_ru(home::kSampleLines) + ", " +
          count_bytes_ru(home::kSampleBytes) + ").",
      ru("Используйте:"),
      name + ru(" /E filename.ext` для редактирования файла"),
      name + ru(" [/R] filename.ext параметры` для выполнения файла"),
      std::string(40, ' ') + ru("(с параметрами, если требуется)."),
  };
}

namespace {

// The colours stay set after the call, so a caller that wants others for later text has to set
// them again.
void put_text(TextScreen& t, int row, int col, int fg, int bg, std::string_view cp866) {
  t.set_colour(fg, bg);
  t.locate(row, col);
  t.print(cp866);
}

void draw_about(Context& cx) {
  TextScreen& t = cx.pc.text;
  // The layout below counts on 40 columns: the nine-cell logo at column 16 takes columns 16 to 24
  // and rows 7 to 15.
  cx.pc.show_text(40);
  t.set_colour(7, 0);
  t.clear();
  t.set_cursor_visible(false);
  put_text(t, 2, 6, 11, 0, ru("Интерпретатор языка `Mirtel`"));
  put_text(t, 3, 16, 11, 0, ru("(версия 7)"));
  put_text(t, 5, 2, 11, 0, ru(kAboutCredit));
  for (int i = 0; i < 9; ++i) put_text(t, 7 + i, 16, 14, 1, ru(kAboutLogo[i]));
  put_text(t, 21, 2, 10, 0, ru("Используйте `torva.exe /?` для справки"));
  // Undoes the colours left by the last put_text, so that later output is in 7 on 0 again.
  t.set_colour(7, 0);
}

}  // namespace

// Mode 1 draws the full screen; any other value prints the usage text from the current cursor
// position, in the current colours and without clearing.
void show_about(Context& cx, int mode) {
  if (mode == 1) {
    draw_about(cx);
  } else {
    // The lines carry no line ends, so each is followed by a newline of its own.
    for (const std::string& line : usage_lines()) {
      cx.pc.text.print(line);
      cx.pc.text.newline();
    }
  }
  // Stays until a key (consumed) or three seconds of the clock.
  cx.pc.wait_key_for(3.0);
}

}  // namespace torva
