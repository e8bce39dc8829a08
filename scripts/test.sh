#!/usr/bin/env bash
# Runs every test: host unit tests (CTest), page unit tests (Vitest), then the end-to-end tests that drive the real
# program under Xvfb through WebKitWebDriver. Ends with one line "N passed, N failed" summing all suites.
set -uo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh || { echo "build failed"; echo "0 passed, 1 failed"; exit 1; }

results=$(mktemp -d)
passed=0
failed=0

echo "== host unit tests"
ctest --test-dir build --output-on-failure -j"$(nproc)" | tee "$results/ctest.txt"
line=$(grep -E "tests passed, [0-9]+ tests? failed out of [0-9]+" "$results/ctest.txt" | tail -1)
if [ -n "$line" ]; then
  total=$(sed -E 's/.*out of ([0-9]+).*/\1/' <<<"$line")
  bad=$(sed -E 's/.*passed, ([0-9]+) tests? failed.*/\1/' <<<"$line")
  passed=$((passed + total - bad))
  failed=$((failed + bad))
else
  failed=$((failed + 1))
fi

vitest_counts() {
  node -e '
    const r = JSON.parse(require("fs").readFileSync(process.argv[1], "utf8"));
    const broken = r.testResults.filter((f) => f.status === "failed" && f.assertionResults.length === 0).length;
    console.log(r.numPassedTests, r.numFailedTests + broken);' "$1" 2>/dev/null || echo "0 1"
}

echo "== page typecheck"
if ! npx tsc --noEmit -p tsconfig.json; then
  echo "typecheck failed"
  failed=$((failed + 1))
fi

echo "== page unit tests"
npx vitest run --reporter=default --reporter=json --outputFile="$results/unit.json"
read -r p f <<<"$(vitest_counts "$results/unit.json")"
passed=$((passed + p))
failed=$((failed + f))

echo "== end-to-end tests (real program under Xvfb)"
export NO_AT_BRIDGE=1 GSETTINGS_BACKEND=memory
timeout 1800 dbus-run-session -- xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" \
  npx vitest run --config vitest.e2e.config.ts --reporter=default --reporter=json --outputFile="$results/e2e.json" 2>&1 |
  grep -v -E "dbus-daemon|SpiRegistry"
read -r p f <<<"$(vitest_counts "$results/e2e.json")"
passed=$((passed + p))
failed=$((failed + f))

if [ "${QRL_SKIP_BENCH:-0}" != "1" ]; then
  echo "== benchmarks (figures only; they do not fail the run)"
  # Short trials here; run a bench file directly for the full counts (crash trials 50, fuzz inputs 10^6,
  # host calls 10^5, keys per keystroke variant 200).
  export QRL_CRASH_TRIALS="${QRL_CRASH_TRIALS:-5}" QRL_FUZZ_COUNT="${QRL_FUZZ_COUNT:-50000}" \
    QRL_HOST_FUZZ_CALLS="${QRL_HOST_FUZZ_CALLS:-2000}" QRL_READER_FUZZ_INPUTS="${QRL_READER_FUZZ_INPUTS:-50000}" \
    QRL_DRAFT_RUNS="${QRL_DRAFT_RUNS:-2}" QRL_BENCH_SHORT="${QRL_BENCH_SHORT:-1}" QRL_KEY_BENCH_KEYS="${QRL_KEY_BENCH_KEYS:-20}"
  # The editor's speed against the bare editors, opening and scrolling first, so that the cap below
  # never cuts them short.
  speed="bench/keystroke.bench.ts bench/openScroll.bench.ts"
  timeout 480 dbus-run-session -- xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" \
    npx vitest run --config vitest.bench.config.ts --reporter=default $speed 2>&1 | grep -v -E "dbus-daemon|SpiRegistry" || true
  timeout 720 dbus-run-session -- xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" \
    npx vitest run --config vitest.bench.config.ts --reporter=default $(printf -- "--exclude %s " $speed) 2>&1 |
    grep -v -E "dbus-daemon|SpiRegistry" || true
fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
