# What the benchmark scripts in bench/ share: the work folder and the Release build of fat_bench,
# the test trees, timing (best of FAT_BENCH_RUNS runs with hyperfine or bash's clock), digests and
# the result table. Source it from a script in bench/, then call bench_setup with the script's
# optional WORKDIR argument.
#
# Nothing is dropped from the page cache (that needs root and would not repeat): the scripts read
# what the commands read once, untimed, and every command runs once as a warm-up before its timed
# runs. What counts is the ratio of times measured in one run, not the times themselves.

# shellcheck shell=bash disable=SC2034 # its results are variables of the script that sources it
# shellcheck source=SCRIPTDIR/../tests/fixtures/fat-images.sh
source "$(dirname "${BASH_SOURCE[0]}")/../tests/fixtures/fat-images.sh"

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$repo/build-bench
runs=${FAT_BENCH_RUNS:-5}
timer=${FAT_BENCH_TIMER:-$(command -v hyperfine >/dev/null && echo hyperfine || echo bash)}

fail() {
  echo "$(basename "$0"): $*" >&2
  exit 1
}

# need TOOL...: stops when one of them is missing.
need() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || fail "$tool is missing (scripts/setup installs it)"
  done
}

# bench_setup [WORKDIR]: sets work to the work folder (default build-bench/work), made absolute.
bench_setup() {
  work=${1:-$repo/build-bench/work}
  mkdir -p "$work"
  work=$(cd "$work" && pwd)
}

# ---------------------------------------------------------------------------------------------
# Images

# image_is_current IMAGE RECIPE [FILE...]: true when IMAGE was built by RECIPE (a line that
# changes with the recipe, kept in IMAGE.recipe) and the FILEs it was built from are still there.
image_is_current() {
  local built=$1 wanted=$2 file
  shift 2
  [ -f "$built" ] && [ "$(cat "$built.recipe" 2>/dev/null)" = "$wanted" ] || return 1
  for file in "$@"; do [ -e "$file" ] || return 1; done
}

# small_tree DIR FOLDERS FILES: Folder-00 .. in DIR, FOLDERS of them, each with Sub-0 .. Sub-4,
# each with FILES files of 200 to 2860 bytes under long names ("Report 07312.txt").
small_tree() {
  local folder sub number place
  for folder in $(seq -w 0 $(($2 - 1))); do
    for sub in 0 1 2 3 4; do
      place=$1/Folder-$folder/Sub-$sub
      mkdir -p "$place"
      for number in $(seq -w 0 $(($3 - 1))); do
        printf 'Report %s of sub-folder %s of folder %s.\n%*s\n' "$number" "$sub" "$folder" \
          $((200 + 10#$number % 20 * 140)) '' >"$place/Report $folder$sub$number.txt"
      done
    done
  done
}

# fls_address IMAGE PATH: the address The Sleuth Kit gives the item at PATH ("Archive",
# "_IG.BIN"), deleted or not; empty when fls -r does not list it.
fls_address() {
  fls -r -p "$1" | awk -F '\t' -v path="$2" '$2 == path && !found {
    sub(/:$/, "", $1); n = split($1, words, " "); print words[n]; found = 1 }'
}

# dd_range_of IMAGE ADDRESS BYTES: sets dd_range to a dd command (without bs) that copies the
# BYTES of a contiguous file, found with The Sleuth Kit (its first sector from istat), straight
# from IMAGE. The volume starts at byte 0 of the image.
dd_range_of() {
  local first_sector sector_bytes
  first_sector=$(istat "$1" "$2" |
    awk 'found == 1 { print $1; found = 2 } /^Sectors:/ { found = 1 }')
  sector_bytes=$(od -An -tu2 -j 11 -N2 "$1" | tr -d ' ')
  # shellcheck disable=SC2054 # dd's flags are separated by commas
  dd_range=(dd if="$1" iflag=skip_bytes,count_bytes skip=$((first_sector * sector_bytes))
    count="$3" status=none)
}

# ---------------------------------------------------------------------------------------------
# The program

# build_release TARGET: builds TARGET of the project in Release into build-bench.
build_release() {
  echo "Building $1 (Release) in $build ..."
  local generator=()
  if command -v ninja >/dev/null && [ ! -f "$build/CMakeCache.txt" ]; then generator=(-G Ninja); fi
  cmake -S "$repo" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release -DVESTRAND_BENCH=ON \
    -DVESTRAND_TESTS=OFF -DVESTRAND_GUI=OFF >/dev/null
  cmake --build "$build" --target "$1" >/dev/null
}

# build_fat_bench: builds fat_bench in Release into build-bench; sets fat_bench to it.
build_fat_bench() {
  build_release fat_bench
  fat_bench=$build/bench/fat_bench
}

# build_cli: builds vestrand-cli in Release into build-bench; sets cli to it.
build_cli() {
  build_release vestrand-cli
  cli=$build/src/cli/vestrand-cli
}

# ---------------------------------------------------------------------------------------------
# Timing

smaller() { awk -v a="$1" -v b="$2" 'BEGIN { print (b == "" || a < b) ? a : b }'; }

# mb_per_s BYTES SECONDS: the rate in MB (a million bytes) a second, as "1234 MB/s".
mb_per_s() { awk -v bytes="$1" -v t="$2" 'BEGIN { printf "%.0f MB/s", bytes / t / 1e6 }'; }

# seconds_for BYTES SECONDS OF_BYTES: the time for BYTES at the rate of OF_BYTES in SECONDS; gives
# tools that read different amounts a baseline for as many bytes as they read.
seconds_for() { awk -v bytes="$1" -v t="$2" -v of="$3" 'BEGIN { print t * bytes / of }'; }

# The options of best_seconds and best_phases: --fresh DIR empties (or makes) the folder DIR
# before every run, warm-up included, untimed, and syncs; --output FILE sends standard output to
# FILE instead of discarding it. They set fresh and output; the command is left in timed.
timing_options() {
  fresh="" output="/dev/null"
  while [ $# -gt 0 ]; do
    case $1 in
      --fresh) fresh=$2 ;;
      --output) output=$2 ;;
      *) break ;;
    esac
    shift 2
  done
  timed=("$@")
}

# The command that empties the folder $fresh, as one line for hyperfine --prepare. It syncs, so
# that no run pays for writing back what an earlier one left (the deleted files' metadata); the
# page cache keeps what it read.
# shellcheck disable=SC2016 # bash -c expands it
readonly fresh_folder_script='rm -rf -- "$1" && mkdir -p -- "$1" && sync'
fresh_folder() { if [ -n "$fresh" ]; then bash -c "$fresh_folder_script" fresh "$fresh"; fi; }

# best_seconds [--fresh DIR] [--output FILE] COMMAND...: the best of $runs runs after one
# warm-up, in seconds.
best_seconds() {
  local fresh output timed
  timing_options "$@"
  if [ "$timer" = hyperfine ]; then
    local json prepare=()
    json=$(mktemp)
    if [ -n "$fresh" ]; then
      fresh_folder  # hyperfine opens the output file for the preparation too
      prepare=(--prepare "$(printf '%q ' bash -c "$fresh_folder_script" fresh "$fresh")")
    fi
    # Its warnings (outliers on a busy machine) go with the failure message only.
    hyperfine --shell=none --warmup 1 --runs "$runs" --style none --export-json "$json" \
      "${prepare[@]}" --output="$output" -- "$(printf '%q ' "${timed[@]}")" \
      >/dev/null 2>"$json.log" || { cat "$json.log" >&2; exit 1; }
    sed -n 's/^ *"min": *\([0-9.e+-]*\),*$/\1/p' "$json" | head -1
    rm -f "$json" "$json.log"
  else
    local run start end best=""
    for ((run = -1; run < runs; ++run)); do
      fresh_folder
      start=$EPOCHREALTIME
      "${timed[@]}" >"$output"
      end=$EPOCHREALTIME
      if [ "$run" -ge 0 ]; then
        best=$(smaller "$(awk -v s="$start" -v e="$end" 'BEGIN { print e - s }')" "$best")
      fi
    done
    echo "$best"
  fi
}

# field NAME LINE: the value of NAME=value in a line that fat_bench printed.
field() { sed -n "s/.*\<$1=\([^ ]*\).*/\1/p" <<<"$2"; }

# best_phases [--fresh DIR] COMMAND...: runs fat_bench $runs times; sets best_setup and
# best_run to the smallest setup_ms and run_ms in seconds, and line to the last line it printed.
best_phases() {
  local fresh output timed run setup="" body=""
  timing_options "$@"
  for ((run = 0; run < runs; ++run)); do
    fresh_folder
    line=$("${timed[@]}")
    setup=$(smaller "$(field setup_ms "$line")" "$setup")
    body=$(smaller "$(field run_ms "$line")" "$body")
  done
  best_setup=$(awk -v ms="$setup" 'BEGIN { print ms / 1000 }')
  best_run=$(awk -v ms="$body" 'BEGIN { print ms / 1000 }')
}

# ---------------------------------------------------------------------------------------------
# Results

# digest FILE: its SHA-256.
digest() { sha256sum <"$1" | cut -d' ' -f1; }

# tree_digest FOLDER: one SHA-256 over the paths and SHA-256s of every file below FOLDER.
tree_digest() { manifest "$1" | sha256sum | cut -d' ' -f1; }

mismatches=0
# same A B: sets verdict to whether two digests agree, and counts those that do not.
same() {
  if [ "$1" = "$2" ]; then
    verdict="bytes match"
  else
    verdict="BYTES DIFFER"
    mismatches=$((mismatches + 1))
  fi
}

rows=()
# row GROUP TOOL WHAT SECONDS BASELINE_SECONDS RESULT
row() {
  rows+=("$(awk -v g="$1" -v tool="$2" -v what="$3" -v t="$4" -v b="$5" -v r="$6" 'BEGIN {
    printf "%-8s  %-32s  %-38s  %9.1f ms  %6.2f  %s", g, tool, what, t * 1000, t / b, r }')")
  summarise rows "${rows[-1]}"
}

# summarise KIND LINE: when bench/compare runs the script (BENCH_SUMMARY names a folder), keeps
# LINE, a table row or an aim, for the one table it prints at the end.
summarise() {
  if [ -n "${BENCH_SUMMARY:-}" ]; then printf '%s\n' "$2" >>"$BENCH_SUMMARY/$1"; fi
}

# aim_line TEXT: prints the line of an aim, and keeps it for bench/compare.
aim_line() {
  printf '%s\n' "$1"
  summarise aims "$1"
}

# print_table TITLE: the rows under a heading.
print_table() {
  echo
  echo "$1"
  printf '%-8s  %-32s  %-38s  %12s  %6s  %s\n' "" "tool" "what" "best time" "ratio" "result"
  printf '%s\n' "${rows[@]}"
  echo
}

# rate_aim TEXT SECONDS CAT_SECONDS BASE_SECONDS BASE_NAME: the aim of a bulk copy, a rate of 80 %
# or more of the cat rate; shows the share of the rate of BASE_NAME too.
rate_aim() {
  aim_line "$(awk -v text="$1" -v t="$2" -v cat="$3" -v base="$4" -v name="$5" 'BEGIN {
    printf "aim: %-64s %-6s  (%3.0f %% of the cat rate, %3.0f %% of the %s rate)\n",
      text ":", (cat / t >= 0.8 ? "met" : "MISSED"), 100 * cat / t, 100 * base / t, name }')"
}

# rate_aim_at SHARE TEXT SECONDS CAT_SECONDS BASE_SECONDS BASE_NAME: the aim of a rate of SHARE
# (0.5 for half) or more of the cat rate, for work that reads every byte but does more with them
# than a copy; shows the share of the rate of BASE_NAME too.
rate_aim_at() {
  aim_line "$(awk -v share="$1" -v text="$2" -v t="$3" -v cat="$4" -v base="$5" -v name="$6" 'BEGIN {
    printf "aim: %-64s %-6s  (%3.0f %% of the cat rate, %3.0f %% of the %s rate)\n",
      text ":", (cat / t >= share ? "met" : "MISSED"), 100 * cat / t, 100 * base / t, name }')"
}

# base_rate_aim SHARE TEXT SECONDS BASE_SECONDS BASE_NAME: the aim of a rate of SHARE (0.9 for
# nine tenths) or more of the rate of BASE_NAME, a plain read of the same bytes.
base_rate_aim() {
  aim_line "$(awk -v share="$1" -v text="$2" -v t="$3" -v base="$4" -v name="$5" 'BEGIN {
    printf "aim: %-64s %-6s  (%3.0f %% of the %s rate)\n",
      text ":", (base / t >= share ? "met" : "MISSED"), 100 * base / t, name }')"
}

# faster_aim TEXT SECONDS OTHER_SECONDS OTHER_NAME: the aim of being faster than another tool.
faster_aim() {
  aim_line "$(awk -v text="$1" -v t="$2" -v other="$3" -v name="$4" 'BEGIN {
    printf "aim: %-64s %-6s  (%3.0f %% of the %s time)\n",
      text ":", (t < other ? "met" : "MISSED"), 100 * t / other, name }')"
}

# check_bytes: the script's exit status 1 when a tool got other bytes than the source.
check_bytes() {
  [ "$mismatches" -eq 0 ] || fail "$mismatches results differ from the source files"
}

# ---------------------------------------------------------------------------------------------
# Scoring recovered files

# score_saved MANIFEST FOLDER: what was saved below FOLDER against the files of MANIFEST (sha256sum
# lines of paths), as key=value pairs: saved (files), exact (originals whose bytes a saved file
# holds, under any name), named (a byte-exact file under the original's name), placed (a
# byte-exact file whose saved path ends in the original's path below its top folder), junk (saved
# files whose bytes match no original; PhotoRec's report.xml is not counted) and bytes (written).
score_saved() {
  local saved_manifest
  saved_manifest=$(mktemp)
  (cd "$2" && find . -type f ! -name report.xml -printf '%P\0' | sort -z |
    xargs -0 -r sha256sum) >"$saved_manifest"
  local bytes
  bytes=$(find "$2" -type f ! -name report.xml -printf '%s\n' |
    awk '{ s += $1 } END { print s + 0 }')
  # sha256sum starts a line with "\" when it had to escape the name.
  awk -v bytes="$bytes" '
    { sub(/^\\/, ""); sha = substr($0, 1, 64); path = substr($0, 67) }
    FNR == NR {
      original[sha] = path
      below = path; sub(/^[^\/]*\//, "", below); tail[sha] = "/" below
      n = split(path, parts, "/"); base[sha] = parts[n]
      next
    }
    {
      ++saved
      if (!(sha in original)) { ++junk; next }
      exact[sha] = 1
      n = split(path, parts, "/")
      if (parts[n] == base[sha]) named[sha] = 1
      p = "/" path
      if (substr(p, length(p) - length(tail[sha]) + 1) == tail[sha]) placed[sha] = 1
    }
    END {
      for (s in exact) ++e
      for (s in named) ++nm
      for (s in placed) ++pl
      printf "saved=%d exact=%d named=%d placed=%d junk=%d bytes=%d\n",
        saved, e, nm, pl, junk, bytes
    }' "$1" "$saved_manifest"
  rm -f "$saved_manifest"
}
