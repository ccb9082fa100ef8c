#!/usr/bin/env bash
# kelmor-plot: its usage, the names it refuses, the reports it refuses, the names it writes,
# outputs that replace a file only when complete, and the pictures (PNG header and size, SVG, the
# data behind each bar from --table, its bands against the program's own band plan). Every
# message is compared whole, with the exit status and the other stream.
# Exits 77 (skipped) when gnuplot is not installed, after the checks that need none.
# Usage: tests/plot_test.sh SOURCE_DIR [KELMOR_PLOT [PRINT_BAND_PLAN [KEEP_DIR]]]
#   KELMOR_PLOT      the script to test (default: SOURCE_DIR/tools/kelmor-plot)
#   PRINT_BAND_PLAN  tests/print_band_plan as built, for the band plan check (skipped without)
#   KEEP_DIR         where the charts are kept to look at
set -euo pipefail
source_dir=$(realpath "$1")
plot=$(realpath "${2:-$source_dir/tools/kelmor-plot}")
print_band_plan=${3:+$(realpath "$3")}
keep=${4:-}
version=$(sed -n 's/^project(kelmor VERSION \([^ )]*\).*/\1/p' "$source_dir/CMakeLists.txt")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
exec < /dev/null
mkdir .expect

# expect STATUS STDOUT STDERR COMMAND...: runs COMMAND without a terminal, under a timeout, with
# this shell's standard input; its status, standard output and standard error must be exactly
# those given (each message line with its line feed; "" for nothing; standard output '*': any,
# checked by the caller). Its output stays in .expect/out.
expect() {
  local status=$1 out=$2 err=$3 got=0
  shift 3
  setsid -w timeout 60 "$@" > .expect/out 2> .expect/err || got=$?
  if [[ -n $out ]]; then printf '%s\n' "$out"; fi > .expect/want-out
  if [[ -n $err ]]; then printf '%s\n' "$err"; fi > .expect/want-err
  if [[ $out == '*' ]]; then cp .expect/out .expect/want-out; fi
  if [[ $got != "$status" ]] || ! cmp -s .expect/out .expect/want-out ||
    ! cmp -s .expect/err .expect/want-err; then
    printf 'for: %q' "$1"; shift; printf ' %q' "$@"; echo
    printf 'status %s, expected %s\n' "$got" "$status"
    diff .expect/want-out .expect/out | sed 's/^/standard output: /' || true
    diff .expect/want-err .expect/err | sed 's/^/standard error: /' || true
    exit 1
  fi
}
usage_line="kelmor-plot: usage: kelmor-plot [--log | --db REF] [--title TEXT] [--unit TEXT] [--table FILE] [--] REPORT [CHART]"
usage_row() { local message=$1; shift; expect 2 "" "kelmor-plot: $message"$'\n'"$usage_line" "$plot" "$@"; }
refuse_row() { local message=$1; shift; expect 2 "" "kelmor-plot: $message" "$plot" "$@"; }
fail_row() { local message=$1; shift; expect 1 "" "kelmor-plot: $message" "$plot" "$@"; }
# The folder's files with their contents, and every other name in it (links, folders).
contents() { find . -path ./.expect -prune -o -type f -exec sha1sum -- {} + -o ! -type f -print | sort; }
snapshot() { snapshot=$(contents); }
unchanged() {  # unchanged: the folder as it was at the last snapshot
  [[ $(contents) == "$snapshot" ]] || { echo "files changed or were left:"; diff <(echo "$snapshot") <(contents); exit 1; }
}

cp "$source_dir/examples/bands.txt" r.txt  # octave bands 2 to 250 Hz, the first four empty
printf '\n \t       2.00 \t  1.0000e+000\n \t       4.00 \t  2.0000e-001\n \t       8.00 \t  3.0000e+000' > full.txt
empty_note="kelmor-plot: note: 4 band(s) of level zero, marked 0"

# The version, the usage, and every wrong use of the options: status 2 with the usage.
expect 0 "kelmor-plot $version" "" "$plot" --version
"$plot" --help > help.txt
[[ $(head -n 1 help.txt) == "usage: kelmor-plot [--log | --db REF] [--title TEXT] [--unit TEXT] [--table FILE] [--] REPORT [CHART]" ]] ||
  { echo "--help: no usage"; cat help.txt; exit 1; }
rm help.txt
snapshot
usage_row "--db needs a reference level above zero, not '1x'" --db 1x r.txt
usage_row "--db needs a reference level above zero, not '0.0e5'" --db 0.0e5 r.txt
usage_row "--db needs a reference level above zero, not '-1'" --db -1 r.txt
usage_row "--db needs a value" --db
usage_row "--db needs a value" r.txt --db  # options after the operands are options
usage_row "--table needs a value" r.txt --table
usage_row "--log and --db exclude each other" --log --db 1 r.txt
usage_row "unknown option: --bogus" --bogus r.txt
usage_row "unknown option: -r.txt" -r.txt  # a name starting with - only after --
usage_row "too many names: c.png" r.txt b.png c.png
usage_row "no report given"
usage_row "the chart and the table cannot both go to standard output" --table - r.txt -
usage_row "a report read from standard input needs a CHART name" -

# Names refused before anything is read or written: status 2, every file as it was.
mkdir folder
ln r.txt hard.txt
ln -s r.txt link.png
ln -s nowhere dangling.png
cp r.txt x.png
snapshot
refuse_row "the chart 'r.txt' is the report; it was left unchanged" r.txt r.txt
refuse_row "the chart './r.txt' is the report; it was left unchanged" r.txt ./r.txt
refuse_row "the chart 'hard.txt' is the report; it was left unchanged" r.txt hard.txt
refuse_row "the chart 'x.png' is the report; it was left unchanged" x.png
refuse_row "the table 'r.txt' is the report; it was left unchanged" --table r.txt r.txt out.png
refuse_row "the chart and the table are the same file: 'd.png'" --table d.png r.txt d.png
refuse_row "the chart and the table are the same file: 'd.png'" --table ./d.png r.txt d.png
refuse_row "the chart 'folder' is a folder" r.txt folder
refuse_row "the chart 'out/' names a folder" r.txt out/
refuse_row "the chart 'link.png' is a symbolic link; give the file's own name" r.txt link.png
refuse_row "the chart 'dangling.png' is a symbolic link; give the file's own name" r.txt dangling.png
refuse_row "the chart '/dev/stdout' is a symbolic link; give the file's own name" r.txt /dev/stdout
refuse_row "the chart '/dev/null' is not a regular file" r.txt /dev/null
refuse_row "the table '/dev/null' is not a regular file" --table /dev/null r.txt out.png
refuse_row "a file name with a line break is not supported: 'a?b.png'" r.txt $'a\nb.png'
refuse_row "a file name with a line break is not supported: 't?.dat'" --table $'t\n.dat' r.txt out.png
fail_row "cannot write nowhere/out.png: there is no folder nowhere" r.txt nowhere/out.png
unchanged

# Without gnuplot: the message, and nothing written.
mkdir no-gnuplot
for tool in bash realpath; do ln -s "$(command -v "$tool")" no-gnuplot/; done
snapshot
expect 1 "" "kelmor-plot: gnuplot is not installed (Debian: apt-get install gnuplot-nox)" \
  env PATH="$PWD/no-gnuplot" bash "$plot" r.txt out.png
unchanged
command -v gnuplot >/dev/null || { echo "gnuplot not installed: skipped"; exit 77; }

check_png() {  # check_png FILE: a PNG of 1100 x 620 pixels
  [[ $(head -c 8 -- "$1" | od -An -tx1 | tr -d ' \n') == 89504e470d0a1a0a ]] || { echo "$1 is not a PNG"; exit 1; }
  local size
  size=$(od -An -j16 -N8 -tx1 -- "$1" | tr -d ' \n')
  [[ $size == 0000044c0000026c ]] || { echo "$1 is not 1100 x 620 pixels: $size"; exit 1; }
}

# Not reports, or levels the chart cannot draw: status 1, one line, nothing written.
printf '\n \t       2.00 \t  1.0000e+000\n \t system(%stouch${IFS}X%s) \t 1.0\n' "'" "'" > crafted.txt
printf 'f a\n100 1\n150 1\n' > spectrum.txt
printf '2.00 1.0 0\n' > three.txt
printf '100 1\n' > numbers.txt
printf '2 1\n4 1\n9 1\n' > third-wrong.txt
printf '%s 1\n' 2 4 8 16 31.5 63 125 250 500 1000 2000 4000 8000 16000 32000 > fifteen.txt
printf '2 1\n4 -1e-3\n' > negative.txt
: > empty.txt
printf '2.00 1.7977e+308\n' > huge.txt
printf '2.00 9.0000e+307\n' > large.txt
printf '2.00 0\ninf inf\n' > inf-centre.txt
printf '2.00 0.0000e+000\n4.00 inf\n' > zero.txt
snapshot
fail_row "crafted.txt is not a Kelmor report: line 3 is not a band record (a centre frequency and a level): \" ? system('touch\${IFS}X') ? 1.0\"" crafted.txt
fail_row "spectrum.txt is not a Kelmor report: line 1 is not a band record (a centre frequency and a level): \"f a\"" spectrum.txt
fail_row "three.txt is not a Kelmor report: line 1 is not a band record (a centre frequency and a level): \"2.00 1.0 0\"" three.txt
fail_row "numbers.txt is not a Kelmor report: line 1: 100 Hz is not the centre of band 1 of the octave or one-third-octave plan" numbers.txt
fail_row "third-wrong.txt is not a Kelmor report: line 3: 9 Hz is not the centre of band 3 of the octave or one-third-octave plan" third-wrong.txt
fail_row "fifteen.txt is not a Kelmor report: line 15: 32000 Hz is not the centre of band 15 of the octave or one-third-octave plan" fifteen.txt
fail_row "inf-centre.txt is not a Kelmor report: line 2 is not a band record (a centre frequency and a level): \"inf inf\"" inf-centre.txt
fail_row "negative.txt is not a Kelmor report: line 2: the level -1e-3 is below zero" negative.txt
fail_row "empty.txt is not a Kelmor report: it holds no band records" empty.txt
fail_row "huge.txt: line 1: the level 1.7977e+308 is beyond the range of a double; --db draws it" huge.txt
fail_row "huge.txt: line 1: the level 1.7977e+308 is beyond the range of a double; --db draws it" --log huge.txt
fail_row "large.txt: line 1: the level 9.0000e+307 is too large for a linear axis; --log or --db draws it" large.txt
fail_row "zero.txt has no level above zero to draw on a logarithmic axis" --log zero.txt
fail_row "cannot read nosuch.txt" nosuch.txt out.png
fail_row "cannot read folder: it is a folder" folder out.png
unchanged
[[ ! -e X ]] || { echo "a crafted report ran a command"; exit 1; }
rm crafted.txt spectrum.txt three.txt numbers.txt third-wrong.txt fifteen.txt negative.txt empty.txt \
  huge.txt large.txt inf-centre.txt zero.txt

# Names: the report's own extension replaced; a name that awk would take for an assignment, a
# name starting with -, standard input and output.
mkdir res.2024
for name in a.b.txt res.2024/bands bands ./bands.txt "fs=48k_bands.txt" -r.txt ./-; do cp -- full.txt "$name"; done
expect 0 "kelmor-plot: wrote a.b.png" "" "$plot" a.b.txt
expect 0 "kelmor-plot: wrote res.2024/bands.png" "" "$plot" res.2024/bands
expect 0 "kelmor-plot: wrote bands.png" "" "$plot" bands.txt
expect 0 "kelmor-plot: wrote ./bands.png" "" "$plot" ./bands
expect 0 "kelmor-plot: wrote fs=48k_bands.png" "" "$plot" "fs=48k_bands.txt"
expect 0 "kelmor-plot: wrote -r.png" "" "$plot" -- -r.txt
expect 0 "kelmor-plot: wrote ./-.png" "" "$plot" ./-
expect 0 "kelmor-plot: wrote piped.png" "" "$plot" - piped.png < full.txt
for name in a.b.png res.2024/bands.png bands.png fs=48k_bands.png -r.png ./-.png piped.png; do check_png "$name"; done
[[ ! -e res.png && ! -e a.png && ! -e .png ]] || { echo "a chart went to the wrong name"; exit 1; }
expect 0 '*' "$empty_note" "$plot" r.txt -
check_png .expect/out
expect 0 '*' "kelmor-plot: wrote c.png" "$plot" --table - full.txt c.png
[[ $(awk '{ print $1, $6 }' .expect/out | paste -sd ' ') == "2 - 4 - 8 -" ]] || { echo "the table on standard output"; exit 1; }

# SVG for a name ending in .svg, any case; the title and the unit as given.
expect 0 "kelmor-plot: wrote c.SVG" "" "$plot" --title "Run 7: levels" --unit Pa full.txt c.SVG
[[ $(head -c 5 c.SVG) == '<?xml' ]] && grep -q '<svg' c.SVG && grep -q '>Run 7: levels<' c.SVG &&
  grep -q '>band RMS level (Pa)<' c.SVG || { echo "c.SVG is not the SVG chart asked for"; exit 1; }
expect 0 "kelmor-plot: wrote d.svg" "" "$plot" --db 2e-5 --unit Pa full.txt d.svg
grep -q '>band level (dB re 2e-5 Pa)<' d.svg || { echo "the dB label of d.svg"; exit 1; }

# Outputs replace a file only when complete, keeping its mode; a new file gets the umask's.
printf 'old' > old.png
chmod 640 old.png
expect 0 "kelmor-plot: wrote old.png" "" "$plot" full.txt old.png
check_png old.png
[[ $(stat -c %a old.png) == 640 ]] || { echo "old.png lost its mode"; exit 1; }
(umask 027 && expect 0 "kelmor-plot: wrote new.png" "" "$plot" full.txt new.png)
[[ $(stat -c %a new.png) == 640 ]] || { echo "new.png ignored the umask"; exit 1; }
printf 'old' > old.png
printf 'old' > old.dat
mkdir fail-bin
printf '#!/bin/sh\necho "first line" >&2\necho "second line" >&2\nexit 1\n' > fail-bin/gnuplot
printf '#!/bin/sh\necho "mv: cannot move: it failed" >&2\nexit 1\n' > fail-bin/mv
chmod +x fail-bin/*
snapshot
mv fail-bin/mv fail-bin/mv.off
expect 1 "" "kelmor-plot: gnuplot failed:"$'\n'"kelmor-plot: first line"$'\n'"kelmor-plot: second line" \
  env PATH="$PWD/fail-bin:$PATH" "$plot" --table old.dat full.txt old.png
mv fail-bin/mv.off fail-bin/mv
mv fail-bin/gnuplot fail-bin/gnuplot.off
expect 1 "" "kelmor-plot: cannot write old.dat:"$'\n'"kelmor-plot: mv: cannot move: it failed" \
  env PATH="$PWD/fail-bin:$PATH" "$plot" --table old.dat full.txt old.png
mv fail-bin/gnuplot.off fail-bin/gnuplot
unchanged  # old.png and old.dat as they were, no temporary file left

# Linear, log and dB charts of the example. The data behind the bars: in dB the levels are
# 20 log10(level / REF), the axis starts at the multiple of 10 dB at least 10 dB below the
# lowest level, and the empty bands are short bars below every real bar, marked 0.
expect 0 "$empty_note"$'\n'"kelmor-plot: wrote linear.png" "" "$plot" r.txt linear.png
check_png linear.png
expect 0 "$empty_note"$'\n'"kelmor-plot: wrote log.png" "" "$plot" --log --table log.dat r.txt log.png
check_png log.png
expect 0 "$empty_note"$'\n'"kelmor-plot: wrote db.png" "" "$plot" --db 1e-3 --table db.dat r.txt db.png
check_png db.png
awk 'NF >= 2 { print $2 }' r.txt | paste -d ' ' - db.dat | awk '
  { level = $1; bottom = $5; top = $6; mark = $7 }
  level > 0 && (mark != "-" || (top - 20 * log(level / 1e-3) / log(10)) ^ 2 > 1e-18) { bad = 1 }
  level == 0 && mark != "0" { bad = 1 }
  bottom != 30 { bad = 1 }
  END { exit bad }' || { echo "dB bars wrong:"; cat db.dat; exit 1; }
# bars_below FILE: the empty bands marked 0 with a bar above the bottom, every one lower than
# every real bar, the bottom below the lowest real bar (by RULE: db or log).
bars_below() {
  awk -v rule="$2" '
    $6 == "0" { if ($5 <= $4) bad = 1; if (!stub || $5 > stub) stub = $5 }
    $6 == "-" { if (!real || $5 < real) real = $5 }
    END {
      if (rule == "db" && ($4 % 10 != 0 || $4 > real - 10 || $4 <= real - 20)) bad = 1
      decade = log($4) / log(10)
      decade -= decade < 0 ? int(decade - 0.5) : int(decade + 0.5)
      if (rule == "log" && (decade ^ 2 > 1e-18 || $4 > real / 10 || $4 <= real / 100)) bad = 1
      exit bad || !stub || stub >= real
    }' "$1" || { echo "$1: the empty bands are not drawn below the real ones:"; cat "$1"; exit 1; }
}
bars_below db.dat db
bars_below log.dat log
[[ $(awk 'NR == 1 { print $4 }' log.dat) == 0.01 ]] || { echo "log axis bottom"; cat log.dat; exit 1; }
# A real band 0.16 dB below the lowest levels drawn before as empty bars.
printf '\n \t 2.00 \t 0.0000e+000\n \t 4.00 \t 1.0465e-003\n \t 8.00 \t 0.0000e+000\n \t 16.00 \t 1.0e+003' > low.txt
expect 0 "kelmor-plot: note: 2 band(s) of level zero, marked 0"$'\n'"kelmor-plot: wrote low.png" "" \
  "$plot" --db 1 --table low.dat low.txt low.png
bars_below low.dat db
[[ $(awk 'NR == 1 { print $4 }' low.dat) == -70 ]] || { echo "low.dat: the axis bottom"; cat low.dat; exit 1; }
# Levels at and beyond the largest double drawn in dB: finite, from the digits as written.
printf '2.00 1.7977e+308\n4.00 1e300\n' > huge.txt
expect 0 "kelmor-plot: wrote huge.png" "" "$plot" --db 1e-9 --table huge.dat huge.txt huge.png
check_png huge.png
awk '{ print $5 }' huge.dat | awk -v want1="$(awk 'BEGIN { printf "%.17g", 20 * (log(1.7977) / log(10) + 317) }')" '
  NR == 1 && ($1 - want1) ^ 2 > 1e-18 { bad = 1 }
  NR == 2 && ($1 - 6180) ^ 2 > 1e-18 { bad = 1 }
  END { exit bad }' || { echo "huge.dat: dB levels"; cat huge.dat; exit 1; }

# A one-third-octave report with CR LF line ends, an empty and an infinite band.
printf '\r\n \t       1.00 \t  0.0000e+000\r\n \t       1.25 \t  2.0000e+000\r\n \t       1.60 \t         inf\r\n \t       2.00 \t  1.0000e-001' > third.txt
expect 0 "kelmor-plot: note: 1 band(s) with an infinite level, drawn to the top of the axis and marked inf"$'\n'"kelmor-plot: note: 1 band(s) of level zero, marked 0"$'\n'"kelmor-plot: wrote third.png" "" \
  "$plot" --table third.dat third.txt third.png
check_png third.png
[[ $(awk '{ print $1, $6 }' third.dat | paste -sd ' ') == "1 0 1.25 - 1.6 inf 2 -" ]] ||
  { echo "third.dat: the marks"; cat third.dat; exit 1; }
awk '$6 == "inf" { inf = $5 } $6 == "-" && $5 > high { high = $5 } END { exit !(inf > high) }' third.dat ||
  { echo "third.dat: the infinite band does not reach above the others"; cat third.dat; exit 1; }

# The bands against the program's plan: the full octave and one-third-octave plans, and a report
# that stops before its plan does (the last bar's upper edge is the next band's lower edge).
awk 'BEGIN {
  split("2 4 8 16 31.5 63 125 250 500 1000 2000 4000 8000 16000", centre, " ")
  for (i = 1; i <= 14; i++) printf "\n \t %10.2f \t %12.4e", centre[i], i - 1
}' > octave.txt
awk 'BEGIN {
  n = split("1 1.25 1.6 2 2.5 3.15 4 5 6.3 8", decade, " ")
  for (i = 0; i < 44; i++)
    printf "\n \t %10.2f \t %12.4e", decade[i % n + 1] * 10 ^ int(i / n), i % 5 ? i : 0
}' > all.txt
expect 0 "kelmor-plot: note: 1 band(s) of level zero, marked 0"$'\n'"kelmor-plot: wrote octave.png" "" \
  "$plot" --table octave.dat octave.txt octave.png
expect 0 "kelmor-plot: note: 9 band(s) of level zero, marked 0"$'\n'"kelmor-plot: wrote all-db.png" "" \
  "$plot" --db 1 --table all.dat all.txt all-db.png
check_png all-db.png
if [[ -n $print_band_plan ]]; then
  "$print_band_plan" > plan.txt
  edges() { awk -v plan="$1" '{ printf "%s %.17g %s %s\n", plan, $1, $2, $3 }' "$2"; }
  diff <(grep '^octave ' plan.txt) <(edges octave octave.dat) ||
    { echo "the octave bands differ from the program's plan"; exit 1; }
  diff <(grep '^one-third-octave ' plan.txt) <(edges one-third-octave all.dat) ||
    { echo "the one-third-octave bands differ from the program's plan"; exit 1; }
  diff <(grep '^octave ' plan.txt | head -n 8) <(edges octave db.dat) ||
    { echo "the bands of a short report differ from the program's plan"; exit 1; }
else
  echo "band plan check skipped: no PRINT_BAND_PLAN given"
fi
if [[ -n $keep ]]; then
  mkdir -p "$keep"
  find . -maxdepth 1 -type f \( -name "*.png" -o -name "*.svg" \) -exec cp -- {} "$keep"/ \;
fi
echo "plots ok"
