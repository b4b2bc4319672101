// What the grader writes: results.csv, the one-file HTML report and the
// summary line of a submission.
#pragma once
#include <string>
#include <vector>

#include "grader/grading.h"

namespace torva::grade {

inline constexpr const char* kCsvHeader = "submission,test,verdict,seconds,detail";

// One row of results.csv (RFC 4180 quoting), without a line end.
std::string csv_row(const Cell& c);
// The header and a row a cell, each line ended by CR LF as RFC 4180 has it.
std::string results_csv(const std::vector<Cell>& cells);

// A table of submissions by tests, each cell coloured by verdict, with its
// detail, diff, last screen and picture one click away; no network needed.
std::string report_html(const std::vector<Cell>& cells, const std::vector<std::string>& submissions,
                        const std::vector<std::string>& tests);

// "NAME: 7/10 passed; wrong: t3, t5" for one submission's cells.
std::string summary_line(const std::string& submission, const std::vector<Cell>& cells);

}  // namespace torva::grade
