#!/usr/bin/env bash
# tools/kelmor-plot: its help, its refusals (crafted reports run nothing, no PNG on failure),
# PNG names, CR LF reports, and the pictures: PNG size, and the data behind each bar.
# Exits 77 (skipped) when gnuplot is not installed, after the checks that need none.
# Usage: tests/plot_test.sh SOURCE_DIR [KEEP_DIR]   (KEEP_DIR: where the charts are kept to look at)
set -euo pipefail
source_dir=$(realpath "$1")
keep=${2:-}
plot=$source_dir/tools/kelmor-plot
example=$source_dir/examples/bands.txt
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

expect_failure() {  # expect_failure MESSAGE_PART COMMAND...: fails, says MESSAGE_PART
  local part=$1 message
  shift
  if message=$("$@" 2>&1); then echo "succeeded: $*"; exit 1; fi
  [[ $message == *"$part"* ]] || { printf 'unexpected message for %s:\n%s\n' "$*" "$message"; exit 1; }
}

# Help without gnuplot, and the message when gnuplot is missing.
"$plot" --help | grep -q '^usage: kelmor-plot' || { echo "--help gives no usage"; exit 1; }
expect_failure "gnuplot is not installed" env PATH=/nonexistent /bin/bash "$plot" "$example" x.png

command -v gnuplot >/dev/null || { echo "gnuplot not installed: skipped"; exit 77; }

check_png() {  # check_png FILE: a PNG of 1100 x 620 pixels
  [[ $(head -c 8 "$1" | od -An -tx1 | tr -d ' \n') == 89504e470d0a1a0a ]] || { echo "$1 is not a PNG"; exit 1; }
  local size
  size=$(od -An -j16 -N8 -tx1 "$1" | tr -d ' \n')
  [[ $size == 0000044c0000026c ]] || { echo "$1 is not 1100 x 620 pixels: $size"; exit 1; }
}

# Crafted reports run nothing: a record that is gnuplot code, and a name that would end a string.
printf '\n \t       2.00 \t  1.0000e+000\n \t system(%stouch${IFS}X%s) \t 1.0\n' "'" "'" > crafted.txt
expect_failure "crafted.txt is not a Kelmor report: line 3 is not a band record" "$plot" crafted.txt
crafted_name="r\\\";system 'touch X';#.txt"
cp "$example" "$crafted_name"
"$plot" "$crafted_name" > /dev/null
[[ ! -e X ]] || { echo "a crafted report ran a command"; exit 1; }
check_png "r\\\";system 'touch X';#.png"

# Not a report: a raw spectrum, and an empty file. No PNG is left.
printf 'f a\n100 1\n150 1\n' > spectrum.txt
expect_failure "spectrum.txt is not a Kelmor report: line 1 is not a band record" "$plot" spectrum.txt
printf '100 1\n150 1\n' > numbers.txt
expect_failure "100 Hz is not the centre of band 1" "$plot" numbers.txt
: > empty.txt
expect_failure "holds no band records" "$plot" empty.txt
[[ ! -e spectrum.png && ! -e numbers.png && ! -e empty.png ]] || { echo "a PNG was left"; exit 1; }
expect_failure "reference level above zero" "$plot" --db 0 "$example"

# Default names: only the file's own extension is replaced.
mkdir res.2024
cp "$example" res.2024/bands
cp "$example" bands
cp "$example" bands.txt
"$plot" res.2024/bands > /dev/null && check_png res.2024/bands.png
"$plot" ./bands > /dev/null && check_png ./bands.png
"$plot" bands.txt > /dev/null && check_png bands.png
[[ ! -e res.png && ! -e .png ]] || { echo "a PNG went to the wrong name"; exit 1; }

# Linear, log, and dB charts of the example; the dB bars against 20 log10(level / 1e-3).
"$plot" "$example" linear.png > /dev/null && check_png linear.png
"$plot" --log "$example" log.png > /dev/null && check_png log.png
note=$("$plot" --db 1e-3 --table db.dat "$example" db.png)
check_png db.png
[[ $note == *"4 band(s) of level zero, drawn at the bottom of the axis and marked 0"* ]] ||
  { echo "no note on the zero bands: $note"; exit 1; }
awk 'NF >= 2 { print $1, $2 }' "$example" | paste -d ' ' - db.dat | awk '
  { level = $2; bottom = $6; top = $7; mark = $8 }
  level > 0 && (mark != "-" || (top - 20 * log(level / 1e-3) / log(10)) ^ 2 > 1e-18) { bad = 1 }
  level == 0 && (mark != "0" || top <= bottom) { bad = 1 }
  bottom != 30 { bad = 1 }
  END { exit bad }' || { echo "dB bars wrong:"; cat db.dat; exit 1; }

# A one-third-octave report with CR LF line ends and an infinite band: drawn, marked, noted.
printf '\r\n \t       1.00 \t  0.0000e+000\r\n \t       1.25 \t  2.0000e+000\r\n \t       1.60 \t         inf\r\n \t       2.00 \t  1.0000e-001' > third.txt
note=$("$plot" --table third.dat third.txt third.png)
check_png third.png
[[ $note == *"1 band(s) with an infinite level"*"marked inf"* ]] || { echo "no note on the infinite band: $note"; exit 1; }
awk '$1 == "1.60" { found = ($6 == "inf") } END { exit !found }' third.dat || { echo "inf not marked"; exit 1; }
# All 44 one-third-octave bands: every band has its bar and its label (labels upright).
awk 'BEGIN {
  n = split("1 1.25 1.6 2 2.5 3.15 4 5 6.3 8", decade, " ")
  for (i = 0; i < 44; i++)
    printf "\n \t %10.2f \t %12.4e", decade[i % n + 1] * 10 ^ int(i / n), i % 5 ? i : 0
}' > all.txt
"$plot" --db 1 --table all.dat all.txt all-db.png > /dev/null
check_png all-db.png
(($(wc -l < all.dat) == 44)) || { echo "not every band has its bar"; exit 1; }
printf '\n \t       1.00 \t  0.0000e+000' > zero.txt
expect_failure "no level above zero" "$plot" --log zero.txt zero.png
if [[ -n $keep ]]; then mkdir -p "$keep" && cp ./*.png "$keep"/; fi
echo "plots ok"
