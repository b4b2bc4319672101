/*
 * Writes the files a finished run was asked for and settles its exit status. The steps run in a
 * fixed order: transcript, last screen, comparison with the expected output, then the report,
 * which comes last because it records the status the others may have changed. A failure in one
 * step is noted and the remaining steps still run.
 */
#include "run_outputs.h"

#include <fstream>
#include <iostream>
#include <sstream>

#include "core/context.h"
#include "frontends/headless_frontend.h"
#include "host/bmp_writer.h"
#include "host/options.h"
#include "host/png_writer.h"
#include "pc/fault.h"
#include "shell/run_record.h"
#include "shell/run_report.h"

namespace torva {
namespace {

bool write_file(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  // Closing flushes the buffer, so the test after it also catches a write that fails only at that
  // point.
  out.close();
  return bool(out);
}

bool read_file(const std::string& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  bytes = s.str();
  return !in.bad();
}

// "report.json" -> "report.png": beside the report, named like it.
std::string beside(const std::string& file, const std::string& ext) {
  size_t slash = file.rfind('/');
  size_t dot = file.rfind('.');
  // A dot before the last slash belongs to a directory: "out.d/report" becomes "out.d/report.png",
  // not "out.png".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return file + ext;
  return file.substr(0, dot) + ext;
}

}  // namespace

int write_run_outputs(Context& cx, const PlatformOptions& o, int status, const SessionTimes& times,
                      std::string& internal) {
  // The first reason is kept and later ones don't replace it, while the status turns to the
  // internal error each time.
  auto fail = [&](const std::string& why) {
    if (internal.empty()) internal = why;
    status = kInternalErrorStatus;
  };
  const RunRecord& r = cx.run;
  // Built once for both the file and the comparison, so the comparison works when no transcript
  // file is asked for.
  const std::string transcript = transcript_text(r);
  if (!o.transcript_file.empty() && !write_file(o.transcript_file, transcript))
    fail("не удаётся записать текстовый вывод в " + o.transcript_file);
  if (!o.last_screen_file.empty() && r.last_screen) {
    if (!write_file(o.last_screen_file, format_dump(*r.last_screen)))
      fail("не удаётся записать последний экран в " + o.last_screen_file);
    if (r.last_screen->mode() == ScreenMode::graphics) {
      // The bitmap writer reports an unwritable file by throwing; caught here, it counts as a
      // failure like the others and the run's report is still written.
      try {
        write_bmp_file(o.last_screen_file + ".bmp", r.last_screen->graphics, r.palette);
      } catch (const Fault&) {
        fail("не удаётся записать последний экран в " + o.last_screen_file + ".bmp");
      }
    }
  }
  ReportFacts facts;
  if (!o.expect_file.empty()) {
    std::string expected;
    if (!read_file(o.expect_file, expected)) {
      fail("не удаётся прочитать ожидаемый вывод " + o.expect_file);
    } else {
      Comparison c = compare_output(transcript, expected, o.compare, o.expect_file, "вывод программы");
      // Recorded whatever the run's end was, so the report can show a mismatch even where the
      // status below is left alone.
      facts.expected = ReportFacts::Expected{o.expect_file, compare_mode_name(o.compare.mode),
                                             o.compare.tolerance, c.same};
      if (!c.same) std::cout << c.diff << std::flush;
      // "Ran" is a run that came to its end; any other end keeps its status.
      if (r.end == RunEnd::ended && status != kInternalErrorStatus)
        status = c.same ? 0 : kOutputDiffersStatus;
    }
  }
  if (!o.report_file.empty()) {
    // No picture made (png_of_screen gave nothing): the report names none.
    const std::string png = r.last_screen && r.last_screen->mode() == ScreenMode::graphics
                                ? png_of_screen(r.last_screen->graphics, r.palette)
                                : std::string();
    if (!png.empty()) {
      facts.picture_file = beside(o.report_file, ".png");
      if (!write_file(facts.picture_file, png))
        fail("не удаётся записать картинку экрана в " + facts.picture_file);
    }
    // Copied after the picture is written, so a failure there is in the report. A failure to write
    // the report itself shows only in the returned status and in `internal`.
    facts.exit_status = status;
    facts.virtual_seconds = times.virtual_seconds;
    facts.wall_seconds = times.wall_seconds;
    facts.transcript_file = o.transcript_file;
    if (!write_file(o.report_file, run_report_json(cx, facts)))
      fail("не удаётся записать отчёт в " + o.report_file);
  }
  return status;
}

}  // namespace torva
