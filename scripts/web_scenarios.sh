#!/usr/bin/env bash
# The suite's headless sessions (key script in, screen dump and exit status
# out) run by the web build under Node, build-web/torva.js, in place of the
# native binary: the same cases, the same expectations. Left out: the host
# command cases (the web build has no processes), named pipes and devices (Node reads
# them without the non-blocking waits the native build uses), the real
# terminal, window and SDL module, the cases that look into the native
# binary's own folder, and the soak, which runs copies of the native binary.
set -eu
cd "$(dirname "$0")/.."
node=$(command -v node)
[ -f build-web/torva.js ] || { echo "build-web/torva.js is missing: make web" >&2; exit 1; }
suites='EditorScenario|EntryPoint|FileCommandSessions|FileSessions|GraphicsSessions|HelpExamples|HelpViewerBinary'
suites+='|NumericsLesson|DeviceScenario|Utf8ProgramScenario|ScenarioDump|StartUpBinaryTest|TextCommandSessions'
native_only='DeviceScenario\.(AWaitForAPipe|ARunWaitingForAPipe|AnEndlessLine)|FileCommandSessions\.AProgramListsMeasuresRunsAndWipes'
native_only+='|GraphicsSessions\.TheGraphicsScreenSurvivesReportsEditorAndCommandMode'
TORVA_SCENARIO_COMMAND="$node $PWD/build-web/torva.js" \
  ctest --test-dir "${BUILD:-build}" -R "^($suites)\\." -E "$native_only" -j "${JOBS:-8}" --output-on-failure
