// Interpreter errors travel by state: the finder sets the number and column,
// report_error turns them into the stop message and, during a run, the report
// row and the editor at the failing place.
#include "lang/error_report.h"

#include <array>
#include <string_view>

#include "core/context.h"
#include "lang/numbers.h"
#include "pc/console.h"
#include "pc/cp866.h"

namespace torva {

namespace {

// Index = error number + 1, so -1 sits at 0.
constexpr std::array<std::string_view, 31> kMessages = {
    "работа программы прервана",
    "",
    "неверная длина строки",
    "неопознанная функция",
    "неопознанный символ",
    "недопустимый индекс",
    "много скобок",
    "несоответствие числа скобок",
    "неверный аргумент для логарифма",
    "неверный аргумент для корня",
    "деление на ноль",
    "неверный аргумент для тригонометрии",
    "синтаксическая ошибка",
    "недопустимый номер строки",
    "недопустимое значение переменной",
    "недопустимые размеры массивов",
    "указанный массив не существует",
    "команда невозможна в текстовом режиме экрана",
    "система не имеет решения",
    "размер массива меньше требуемого",
    "неверные параметры",
    "аппроксимация невозможна",
    "мало памяти для выполнения операции",
    "неверный размер файла или ошибка данных",
    "невозможно преобразование типов",
    "указанная метка не существует",
    "ошибка в значении даты",
    "команда невозможна в графическом режиме экрана",
    "таких меток несколько",
    "недопустимые аргументы для степени",
    "неопознанный оператор",
};

}  // namespace

bool on_text_screen(const Context& cx) { return cx.gfx.text_flag || !cx.gfx.graphics_flag; }

int report_row(const Context& cx) {
  int row = cx.gfx.message_row;
  const int rows = Console(cx.pc).rows();
  if (row > rows) row = rows;
  return row < 1 ? 1 : row;
}

std::string report_text(const std::string& message, int line, int column) {
  return message + ru(" в строке") + print_form(float(line)) + ru(", столбец") + print_form(float(column));
}

void write_report_row(Console& t, int row, std::string_view text) {
  const uint8_t attr = t.attribute();
  int col = 1;
  for (unsigned char ch : text) {
    if (col > t.width()) break;
    t.put_cell(row, col++, ch, attr);
  }
  t.locate(row, col > t.width() ? t.width() : col);
}

std::string error_text(int number) {
  if (number < -1 || number > 29) return {};
  return ru(kMessages[size_t(number + 1)]);
}

void report_error(Context& cx) {
  Shared& sh = cx.sh;
  sh.stop_message = error_text(sh.error_number);
  if (sh.stop_message.empty() || sh.command_mode) return;
  if (cx.services.show_error) cx.services.show_error(cx);
}

void raise_error(Context& cx, int number, int column) {
  cx.sh.error_number = number;
  cx.sh.error_column = column;
  report_error(cx);
}

}  // namespace torva
