// Every interpreter error, named once: its number (what the language keeps
// in the error state and a report shows), its message and its kind. Code
// names an error by its constant (err::syntax), never by its number.
#pragma once
#include <string>
#include <string_view>

namespace torva {

// What an error is about, for whoever takes a failing line (a report, a
// grader) and wants more than the message.
enum class ErrorKind {
  kInterrupt,  // the run was stopped by the user or `stop`
  kSyntax,     // the line cannot be read
  kValue,      // a value outside what an operation takes
  kScreen,     // a command for the other screen mode
  kData,       // arrays, labels, files and the other stored data
};

// name, number, message, kind
#define TORVA_ERRORS(X)                                                                  \
  X(interrupted, -1, "работа программы прервана", kInterrupt)                            \
  X(string_length, 1, "неверная длина строки", kValue)                                   \
  X(unknown_function, 2, "неопознанная функция", kSyntax)                                \
  X(unknown_symbol, 3, "неопознанный символ", kSyntax)                                   \
  X(bad_index, 4, "недопустимый индекс", kValue)                                         \
  X(too_many_brackets, 5, "много скобок", kSyntax)                                       \
  X(bracket_mismatch, 6, "несоответствие числа скобок", kSyntax)                         \
  X(log_argument, 7, "неверный аргумент для логарифма", kValue)                          \
  X(root_argument, 8, "неверный аргумент для корня", kValue)                             \
  X(division_by_zero, 9, "деление на ноль", kValue)                                      \
  X(trig_argument, 10, "неверный аргумент для тригонометрии", kValue)                    \
  X(syntax, 11, "синтаксическая ошибка", kSyntax)                                        \
  X(bad_line_number, 12, "недопустимый номер строки", kValue)                            \
  X(bad_value, 13, "недопустимое значение переменной", kValue)                           \
  X(bad_array_sizes, 14, "недопустимые размеры массивов", kData)                         \
  X(no_such_array, 15, "указанный массив не существует", kData)                          \
  X(not_in_text_mode, 16, "команда невозможна в текстовом режиме экрана", kScreen)       \
  X(no_solution, 17, "система не имеет решения", kValue)                                 \
  X(array_too_small, 18, "размер массива меньше требуемого", kData)                      \
  X(bad_parameters, 19, "неверные параметры", kValue)                                    \
  X(no_fit, 20, "аппроксимация невозможна", kValue)                                      \
  X(out_of_memory, 21, "мало памяти для выполнения операции", kData)                     \
  X(bad_file_data, 22, "неверный размер файла или ошибка данных", kData)                 \
  X(no_conversion, 23, "невозможно преобразование типов", kValue)                        \
  X(no_such_label, 24, "указанная метка не существует", kData)                           \
  X(bad_date, 25, "ошибка в значении даты", kValue)                                      \
  X(not_in_graphics_mode, 26, "команда невозможна в графическом режиме экрана", kScreen) \
  X(duplicate_labels, 27, "таких меток несколько", kData)                                \
  X(bad_power, 28, "недопустимые аргументы для степени", kValue)                         \
  X(unknown_operator, 29, "неопознанный оператор", kSyntax)

namespace err {
// No error: the error state's resting value.
inline constexpr int none = 0;
#define TORVA_ERROR_CONSTANT(name, number, text, kind) inline constexpr int name = number;
TORVA_ERRORS(TORVA_ERROR_CONSTANT)
#undef TORVA_ERROR_CONSTANT
}  // namespace err

// Message of an error number in CP866; "" for numbers without a message
// (such a number does not stop a line).
std::string error_text(int number);

// Kind of an error number; kSyntax for a number without a message.
ErrorKind error_kind(int number);

// The error a failing line yields: what the error state holds once the line
// has stopped. During a run it is thrown to the run control, which shows it.
struct LineError {
  int number = err::none;
  int column = 0;       // 1-based, in the line without its indent
  std::string message;  // CP866
  bool operator==(const LineError&) const = default;
};

}  // namespace torva
