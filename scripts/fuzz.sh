#!/usr/bin/env bash
# Builds the whole program and the fuzz targets with clang-14 into build-fuzz/ and runs each
# target for SECONDS (default 20), two at a time; fails when the build fails or a target finds a
# crash, a leak or a broken check. Findings go to build-fuzz/artifacts/.
#   scripts/fuzz.sh [SECONDS [TARGET...]]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(header tag matcher vnt import)

cmake -S . -B build-fuzz -G Ninja -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
      -DVANTUNA_BUILD_FUZZERS=ON -DVANTUNA_BUILD_TESTS=OFF
cmake --build build-fuzz -j 4

out=$PWD/build-fuzz
mkdir -p "$out/artifacts"
for t in header tag matcher vnt import; do mkdir -p "$out/corpus_$t"; done
cp tests/data/*.mp3 "$out/corpus_header/"
# A Vnt record: length byte and 40-byte area for the artist, the same with 50 for the title.
vnt_record() {
    printf "\\x$(printf %02x ${#1})%s" "$1"; head -c $((40 - ${#1})) /dev/zero
    printf "\\x$(printf %02x ${#2})%s" "$2"; head -c $((50 - ${#2})) /dev/zero
}
{ vnt_record "Artist" "Title"; vnt_record "ARTIST" "Title Two"; } >"$out/corpus_vnt/seed"
# The import's input: an options byte, the name's length and bytes, then the file.
i=0
for f in tests/data/*.mp3; do
    name="Artist $i - Song $i"
    { printf "\\x$(printf %02x $((i * 5)))\\x$(printf %02x ${#name})%s" "$name"; cat "$f"; } \
        >"$out/corpus_import/seed$i"
    i=$((i + 1))
done

declare -A max_len=([header]=20000 [tag]=256 [matcher]=4096 [vnt]=2000 [import]=8000)
run() {
    local t=$1
    echo "fuzz_$t: ${seconds} s"
    "$out/fuzz/fuzz_$t" "$out/corpus_$t" -max_total_time="$seconds" -max_len="${max_len[$t]}" \
        -artifact_prefix="$out/artifacts/$t-" -print_final_stats=1 >"$out/fuzz_$t.log" 2>&1 || {
        tail -n 60 "$out/fuzz_$t.log"
        echo "fuzz_$t failed: see $out/fuzz_$t.log and $out/artifacts/" >&2
        return 1
    }
    grep -E '^(Done|stat::number_of_executed_units|stat::average_exec_per_sec|stat::new_units_added)' \
        "$out/fuzz_$t.log" | sed "s/^/fuzz_$t: /"
    grep -Eo 'cov: [0-9]+ ft: [0-9]+' "$out/fuzz_$t.log" | tail -n 1 | sed "s/^/fuzz_$t: /"
}
status=0
for ((k = 0; k < ${#targets[@]}; k += 2)); do
    pids=()
    for t in "${targets[@]:k:2}"; do
        run "$t" &
        pids+=($!)
    done
    for p in "${pids[@]}"; do wait "$p" || status=1; done
done
exit $status
