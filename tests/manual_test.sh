#!/usr/bin/env bash
# Renders the manual page and checks that every message it quotes (the DIAGNOSTICS entries and
# the quoted texts) appears exactly as the program prints it: each is matched against what the
# program printed in runs made to show it, with the page's placeholders (name, n, word, k, low,
# high) standing for any value. Exits 77 (skipped) when neither mandoc nor man is installed.
# Usage: tests/manual_test.sh SOURCE_DIR KELMOR
set -euo pipefail
source_dir=$1
kelmor=$(realpath "$2")
page=$source_dir/doc/kelmor.1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Bold and underline come as overstrikes (a character, a backspace, a character): keep the last.
plain() { sed -e 's/.\x08//g'; }
if command -v mandoc >/dev/null; then
  mandoc -T utf8 -O width=300 "$page" | plain > "$work/page.txt"
elif command -v man >/dev/null; then
  MANWIDTH=300 man -l "$page" 2>/dev/null | plain > "$work/page.txt"
else
  echo "neither mandoc nor man is installed: skipped"
  exit 77
fi

# Runs that show every message; the console text of all of them, each line without its
# leading and trailing spaces.
cd "$work"
printf '100 1\n150 1\n' > in.txt
printf '1 2\nx\n' > stops.txt
printf '100 1 0\n150 1 0\n' > columns.txt
printf '0 1\n' > outside.txt
printf 'f dB\n-1 -1\n' > decibels.txt
printf '100 1\n' > noise_psd.txt
awk 'BEGIN { for (i = 0; i < 17; i++) print 2 ^ i, 1 }' > doubling.txt
awk 'BEGIN { for (i = 0; i < 11; i++) print 100 + 100 * (i % 2), 1 }' > zigzag.txt
printf '0.1 1\n0.2 1\n100 1\n' > low.txt
run() { printf '%s\n' "$1" | setsid timeout 20 "$kelmor" >> console.txt || true; }
run 'in.txt 0 2 1 out.txt'
run 'in.txt 2 1.0 1 out.txt'
run 'in.txt 0 2 1'
run 'nosuch.txt 0 2 1 out.txt'
run 'in.txt 0 2 1 in.txt'
run 'in.txt in.txt'
run '/dev/stdin 0 2 1 out.txt'
run '/proc/self/mem 0 2 1 out.txt'
run 'in.txt 0 2 1 /dev/full'
run 'stops.txt 0 2 1 out.txt'
run 'columns.txt 0 2 1 out.txt'
run 'outside.txt 0 2 1 out.txt'
run 'decibels.txt 1 2 1 out.txt'
run 'noise_psd.txt 0 2 1 out.txt'
run 'doubling.txt 0 2 1 out.txt'
run 'zigzag.txt 0 2 1 out.txt'
run 'low.txt 0 2 1 out.txt'
(ulimit -v 65536; head -c 100000000 /dev/zero | tr '\0' n | setsid timeout 20 "$kelmor" \
  >> console.txt) || true
# The output named as a standard stream's regular file: console.txt itself, a replies file, a log.
run 'in.txt 0 2 1 /dev/stdout'
printf 'in.txt 0 2 1 /dev/stdin\n' > replies.txt
setsid timeout 20 "$kelmor" < replies.txt >> console.txt || true
printf 'in.txt 0 2 1 /dev/stderr\n' | setsid timeout 20 "$kelmor" >> console.txt 2> errors.txt || true
# A lock held by another program while the run waits: taken before the run starts.
cp in.txt locked.txt
flock locked.txt -c 'touch taken; sleep 2' &
for ((i = 0; i < 500; i++)); do [[ -e taken ]] && break; sleep 0.01; done
run 'in.txt 0 2 1 locked.txt'
wait
# The input changed after the first reply opened it: the rest is sent once its echo is seen.
printf '100 1\n150 1\n' > changing.txt
mkfifo to-run from-run
setsid timeout 20 "$kelmor" < to-run > from-run &
session=$!
exec {to_run}> to-run {from_run}< from-run
printf 'changing.txt\n' >&"$to_run"
while IFS= read -r line <&"$from_run"; do
  printf '%s\n' "$line" >> console.txt
  [[ $line == *'File: changing.txt opened.'* ]] && break
done
printf '200 2\n150 1\n' > changing.txt
touch -m -d '2000-01-01 00:00:00' changing.txt
printf '0 2 1 out.txt\n' >&"$to_run"
exec {to_run}>&-
cat <&"$from_run" >> console.txt
exec {from_run}<&-
wait "$session" || true
sed -e 's/^ *//' -e 's/ *$//' console.txt > printed.txt

# The DIAGNOSTICS entries are the lines indented by five spaces in that section; quoted texts
# stand in curly quotes.
messages=$(
  awk '/^DIAGNOSTICS/ { on = 1; next } /^[A-Z]/ { on = 0 } on && /^     [^ ]/' page.txt |
    sed 's/^ *//'
  grep -o '“[^”]*”' page.txt | sed 's/^“//; s/”$//'
)
# A message as an extended regular expression: the page's placeholders stand for any value.
to_pattern() {
  printf '%s' "$1" | sed -e 's/[][\.*^$+?(){}|/]/\\&/g' \
    -e 's/: name$/:( .+)?/' -e 's/line n,/line [0-9]+,/' -e 's/"word"/".+"/' \
    -e 's/holds k numbers/holds [0-9]+ numbers/' -e 's/low Hz to high Hz/[0-9.]+ Hz to [0-9.]+ Hz/' \
    -e 's/Warning: k of n /Warning: [0-9]+ of [0-9]+ /' \
    -e 's/turn back k times/turn back [0-9]+ times/' -e 's/starts at low Hz/starts at [0-9.]+ Hz/' \
    -e 's/lie start Hz apart at the start and end Hz/lie [0-9.e+-]+ Hz apart at the start and [0-9.e+-]+ Hz/'
}

count=0
while IFS= read -r message; do
  [[ -n $message ]] || continue
  pattern=$(to_pattern "$message")
  if ! grep -Eqx -- "$pattern" printed.txt; then
    echo "the manual page quotes a message the program does not print: $message"
    exit 1
  fi
  count=$((count + 1))
done <<< "$messages"
((count >= 10)) || { echo "only $count messages found in the page"; exit 1; }

# And the other way: every failure, warning and explanation the runs printed is in the page
# (each message the program has is shown by one of the runs above).
patterns=()
while IFS= read -r message; do
  [[ -n $message ]] && patterns+=("$(to_pattern "$message")")
done <<< "$messages"
while IFS= read -r line; do
  found=0
  for pattern in "${patterns[@]}"; do
    if grep -Eqx -- "$pattern" <<< "$line"; then found=1; break; fi
  done
  ((found)) || { echo "the program prints a message the manual page does not have: $line"; exit 1; }
done < <(grep -E '^(Failed|Warning|The output file|The input file (is standard|changed)|That name|Standard input ended|Out of memory)' printed.txt |
  sort -u)
echo "manual page: $count messages, each as the program prints it"
