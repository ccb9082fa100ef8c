#!/usr/bin/env bash
# The README's commands that turn other kinds of spectra into amplitude spectra: each must stand
# in the README verbatim, and must give the expected amplitudes on a small file.
# Usage: tests/conversions_test.sh SOURCE_DIR
set -euo pipefail
readme=$(realpath "$1")/README.md
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

check() {  # check COMMAND INPUT_FILE INPUT EXPECTED
  local command=$1 file=$2 input=$3 expected=$4
  grep -qF -- "      $command" "$readme" || { echo "not in the README: $command"; exit 1; }
  printf '%s' "$input" > "$file"
  rm -f spectrum.txt
  bash -c "$command"
  # Compared to 12 significant digits: awk's arithmetic may differ in the last bits.
  got=$(awk '{ printf "%s %.12g\n", $1, $2 }' spectrum.txt)
  [[ $got == "$expected" ]] || { printf 'for %s\ngot:\n%s\nexpected:\n%s\n' "$command" "$got" "$expected"; exit 1; }
}

check "awk -v ref=1 '{ printf \"%s %.17g\\n\", \$1, ref * 10 ^ (\$2 / 20) }' levels.txt > spectrum.txt" \
  levels.txt $'100 0\n150 -20\n200 6.0206\n' $'100 1\n150 0.1\n200 2.00000001997'
check "awk -v df=0.5 '{ printf \"%s %.17g\\n\", \$1, sqrt(\$2 * df) }' psd.txt > spectrum.txt" \
  psd.txt $'100 2\n100.5 8\n' $'100 1\n100.5 2'
check "awk -v df=0.5 '{ printf \"%s %.17g\\n\", \$1, \$2 * sqrt(df) }' asd.txt > spectrum.txt" \
  asd.txt $'100 2\n100.5 4\n' $'100 1.41421356237\n100.5 2.82842712475'
check "awk '\$1 >= 0 { printf \"%s %.17g\\n\", \$1, (\$1 > 0 ? \$2 * sqrt(2) : \$2) }' two.txt > spectrum.txt" \
  two.txt $'-1 1\n0 3\n1 1\n' $'0 3\n1 1.41421356237'
check "tr ',;' '  ' < spectrum.csv > spectrum.txt" spectrum.csv $'100,1\n150;2\n' $'100 1\n150 2'
echo "conversions: 5 commands, each as in the README"
