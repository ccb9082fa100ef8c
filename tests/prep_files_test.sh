#!/usr/bin/env bash
# kelmor-prep's files and statuses, with the real binary: the output is never the input, a
# failed or interrupted run leaves OUTPUT as it was and no temporary file, standard streams,
# pipes and devices, usage errors, --help (and the manual page) listing every option, --version
# and --quiet.
# Usage: tests/prep_files_test.sh KELMOR_PREP VERSION SOURCE_DIR
set -euo pipefail
prep=$(realpath "$1")
version=$2
page=$(realpath "$3")/doc/kelmor-prep.1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

fail() { echo "FAIL: $*"; exit 1; }
run() { setsid -w timeout 20 "$prep" "$@"; }
# Runs and records the status, standard output and standard error.
try() { status=0; run "$@" > out.log 2> err.log || status=$?; }
no_temporary() {
  local left
  left=$(find "$work" -name '.kelmor-prep-*')
  [[ -z $left ]] || fail "temporary file left: $left"
}

printf 'f\tL\n20\t1\n40\t2\n' > in.txt
cp in.txt saved.txt

# The output is never the input: by its name, another path, a link, a hard link, standard output.
mkdir sub
ln -s ../in.txt sub/link.txt
ln in.txt hard.txt
for output in in.txt ./in.txt "$work/sub/../in.txt" sub/link.txt hard.txt; do
  try in.txt "$output"
  [[ $status == 1 ]] || fail "output $output: status $status"
  grep -qxF "kelmor-prep: $output: is the input file; it was left unchanged" err.log ||
    fail "output $output: $(cat err.log)"
  cmp -s in.txt saved.txt || fail "output $output changed the input"
done
status=0
setsid -w timeout 20 "$prep" in.txt >> in.txt 2> err.log || status=$?
[[ $status == 1 ]] && cmp -s in.txt saved.txt || fail "standard output appending to the input"
status=0
setsid -w timeout 20 "$prep" - out.txt < in.txt 2> err.log || status=$?
[[ $status == 0 ]] || fail "standard input: $(cat err.log)"
status=0
setsid -w timeout 20 "$prep" - in.txt < in.txt 2> err.log || status=$?
[[ $status == 1 ]] && cmp -s in.txt saved.txt || fail "standard input's file as the output"
no_temporary
echo "output = input: refused by name, path, link, hard link, standard output, standard input"

# A failed run leaves an existing output as it was and creates none; no temporary file remains.
printf 'old report\n' > kept.txt
chmod 640 kept.txt
printf '20 1\n40 12.5.3\n' > stops.txt
try stops.txt kept.txt
[[ $status == 1 && $(cat kept.txt) == 'old report' ]] || fail "a stop line changed the output"
grep -qxF 'kelmor-prep: nothing was written to kept.txt' err.log || fail "$(cat err.log)"
try stops.txt new.txt
[[ $status == 1 && ! -e new.txt ]] || fail "a failed run created its output"
try missing.txt kept.txt
[[ $status == 1 && $(cat kept.txt) == 'old report' ]] || fail "a missing input changed the output"
no_temporary
# A successful run replaces it whole, permissions kept; through a link, the linked file.
try in.txt kept.txt
[[ $status == 0 && $(cat kept.txt) == $'20 1\n40 2' ]] || fail "the output was not replaced"
[[ $(stat -c %a kept.txt) == 640 ]] || fail "permissions $(stat -c %a kept.txt)"
ln -s kept.txt link-out.txt
printf '10 3\n' > other.txt
try other.txt link-out.txt
[[ -L link-out.txt && $(cat kept.txt) == '10 3' ]] || fail "the link was replaced"
no_temporary
echo "failed runs: output unchanged or not created; replaced whole, permissions and links kept"

# A terminating signal while the input is read: the output as it was, no temporary file.
mkfifo fifo
for signal in TERM INT HUP QUIT; do
  printf 'old\n' > signalled.txt
  # Started with the signals' default actions: a shell gives background jobs SIGINT and SIGQUIT
  # ignored (nohup SIGHUP), and an ignored signal stays ignored.
  setsid perl -e '$SIG{$_} = "DEFAULT" for qw(INT QUIT HUP TERM); exec @ARGV' "$prep" fifo \
    signalled.txt 2> err.log &
  pid=$!
  # Opened for reading and writing, which never waits for the other end.
  exec 3<> fifo
  printf '20 1\n40 2\n' >&3
  for ((i = 0; i < 400; i++)); do
    [[ -n $(find . -maxdepth 1 -name '.kelmor-prep-*') ]] && break
    sleep 0.05
  done
  [[ -n $(find . -maxdepth 1 -name '.kelmor-prep-*') ]] || fail "no temporary file appeared"
  kill -s "$signal" "$pid"
  status=0
  wait "$pid" || status=$?
  exec 3>&-
  [[ $status -gt 128 ]] || fail "SIG$signal: status $status"
  [[ $(cat signalled.txt) == old ]] || fail "SIG$signal changed the output"
  no_temporary
done
echo "SIGTERM, SIGINT, SIGHUP, SIGQUIT: output unchanged, temporary file removed"

# Standard streams, a pipe and devices are written directly.
[[ $(printf '20 1\n' | run - 2> /dev/null) == '20 1' ]] || fail "standard input to output"
[[ $(run in.txt - 2> /dev/null) == $'20 1\n40 2' ]] || fail "- as the output"
rm -f fifo
mkfifo fifo
timeout 20 cat fifo > from-fifo.txt &
reader=$!
try in.txt fifo
wait "$reader"
[[ $status == 0 && $(cat from-fifo.txt) == $'20 1\n40 2' && -p fifo ]] || fail "a named pipe"
try in.txt /dev/null
[[ $status == 0 ]] || fail "/dev/null: $status"
if [[ -w /dev/full ]]; then
  try in.txt /dev/full
  [[ $status == 1 ]] && grep -q '^kelmor-prep: /dev/full: write error: ' err.log ||
    fail "/dev/full: status $status, $(cat err.log)"
fi
status=0
run in.txt 2> err.log | true || status=$?
# A reader that went away: a write error, status 1 (or 0 when the write came first).
[[ $status == 0 || $status == 1 ]] || fail "closed pipe: status $status"
try in.txt nosuchdir/out.txt
[[ $status == 1 ]] && grep -qxF 'kelmor-prep: nosuchdir/out.txt: cannot be written: No such file or directory' err.log ||
  fail "missing folder: $(cat err.log)"
echo "standard streams, named pipe, /dev/null, /dev/full, missing folder"

# Usage, help, version, quiet.
try --bogus in.txt
[[ $status == 2 && $(cat err.log) == $'kelmor-prep: unrecognized option \'--bogus\'\nTry \'kelmor-prep --help\'.' ]] ||
  fail "usage error: $status $(cat err.log)"
[[ ! -s out.log ]] || fail "a usage error wrote to standard output"
try --help
[[ $status == 0 && ! -s err.log ]] && grep -q '^Usage: kelmor-prep ' out.log || fail "--help"
options=$(grep -oE -- '--[a-z][a-z-]+' out.log | sort -u)
[[ $(wc -l <<< "$options") -ge 20 ]] || fail "--help lists only: $options"
if command -v mandoc >/dev/null; then
  rendered=$(mandoc -T utf8 "$page" | sed -e 's/.\x08//g')
  for option in $options; do
    grep -qF -- "$option" <<< "$rendered" || fail "the manual page lacks $option"
  done
fi
try --version
[[ $status == 0 && $(cat out.log) == "kelmor-prep $version" ]] || fail "--version: $(cat out.log)"
try -q in.txt quiet.txt
[[ $status == 0 && ! -s err.log ]] || fail "--quiet printed: $(cat err.log)"
try -q stops.txt quiet.txt
[[ $status == 1 ]] && grep -q '^kelmor-prep: stops.txt: line 2: ' err.log || fail "--quiet hid an error"
try in.txt out.txt
[[ $(tail -n 1 err.log) == 'kelmor-prep: for kelmor: 0 header lines, amplitude format 2 (RMS)' ]] ||
  fail "the summary's last line: $(tail -n 1 err.log)"
try in.txt HALT_psd_lines.txt
grep -q '^kelmor-prep: the name HALT_psd_lines.txt makes kelmor warn' err.log ||
  fail "no note on a density's name: $(cat err.log)"
echo "usage error, --help, --version, --quiet, the summary's last line, the density name note"
