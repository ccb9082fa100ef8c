#!/usr/bin/env bash
# Every kelmor-prep command of the README's table, verbatim, on a small file of the export's
# shape; then kelmor with the answers kelmor-prep printed. The report must be the one kelmor
# gives on the amplitude spectrum computed directly (here with awk, from the file's own text),
# or, for the density curves resampled onto a grid, lie within 0.5 % of each band's closed-form
# integral from the lowest band the summary says is resolved.
# Usage: tests/prep_readme_test.sh SOURCE_DIR KELMOR_PREP KELMOR
set -euo pipefail
readme=$(realpath "$1")/README.md
bin=$(mktemp -d)
work=$(mktemp -d)
trap 'rm -rf "$work" "$bin"' EXIT
ln -s "$(realpath "$2")" "$bin/kelmor-prep"
ln -s "$(realpath "$3")" "$bin/kelmor"
export PATH=$bin:$PATH
cd "$work"

fail() { echo "FAIL: $*"; exit 1; }

# The commands of the README's table: each must be tested below, and each test's command must be
# in the table.
table=$(sed -n '/^| export | command |$/,/^$/p' "$readme" | grep -oE '`kelmor-prep [^`]*`' | tr -d '`')
[[ -n $table ]] || fail "no table of kelmor-prep commands in the README"
tested=()

# kelmor on FILE with the answers of kelmor-prep's last line, one-third-octave bands, into REPORT.
kelmor_on() {  # kelmor_on FILE REPORT [SUMMARY]
  local answers="0 2"
  if [[ -n ${3:-} ]]; then
    answers=$(sed -n 's/^kelmor-prep: for kelmor: \([0-9]*\) header lines, amplitude format \([12]\) .*/\1 \2/p' "$3")
    [[ $(tail -n 1 "$3") == "kelmor-prep: for kelmor: 0 header lines, amplitude format 2 (RMS)" ]] ||
      fail "the summary does not end with the answers for kelmor: $(tail -n 1 "$3")"
  fi
  rm -f "$2"
  local status=0
  printf '%s %s 2 %s\n' "$1" "$answers" "$2" | setsid -w timeout 20 kelmor > kelmor.log || status=$?
  [[ $status == 0 ]] || fail "kelmor on $1: status $status"
}

# Runs the README command (checked to be in the table) and kelmor on its output.
prep_then_kelmor() {  # prep_then_kelmor COMMAND
  local command=$1
  grep -qxF -- "$command" <<< "$table" || fail "not in the README's table: $command"
  tested+=("$command")
  rm -f lines.txt
  setsid -w timeout 60 bash -c "$command" 2> summary.txt || fail "$command: $(cat summary.txt)"
  kelmor_on lines.txt bands.txt summary.txt
}

# The report equals kelmor's on the amplitude spectrum in direct.txt.
same_as_direct() {  # same_as_direct NAME
  kelmor_on direct.txt expected.txt
  cmp -s bands.txt expected.txt || { diff bands.txt expected.txt | head; fail "$1: report differs"; }
  echo "ok: $1"
}

# A sound editor's spectrum: tab, a header line, dB of a sine's peak.
awk 'BEGIN { print "Frequency (Hz)\tLevel (dB)"
  for (k = 1; k <= 400; k++) printf "%.6f\t%.6f\n", k * 10.766602, -20 - 30 * ((k * 37) % 11) / 11 }' \
  > spectrum.txt
awk 'NR > 1 { printf "%s %.17g\n", $1, 10 ^ ($2 / 20) / sqrt(2) }' spectrum.txt > direct.txt
prep_then_kelmor "kelmor-prep --db 1 --peak spectrum.txt lines.txt"
same_as_direct "sound editor, dB of the peak"
# The same with decimal commas: found, or given.
tr '.' ',' < spectrum.txt > commas.txt
mv commas.txt spectrum.txt
prep_then_kelmor "kelmor-prep --db 1 --peak spectrum.txt lines.txt"
same_as_direct "sound editor, decimal commas found"
rm lines.txt
setsid -w timeout 20 kelmor-prep --db 1 --peak --decimal-comma spectrum.txt lines.txt 2> summary.txt
kelmor_on lines.txt bands.txt summary.txt
same_as_direct "sound editor, --decimal-comma"

# An oscilloscope's FFT: settings in columns 1-2 of the first 17 lines, data in 4-5, dBV.
awk 'BEGIN {
  split("Record Length,Sample Interval,Trigger Point,Source,Vertical Units,Vertical Scale," \
        "Vertical Offset,Horizontal Units,Horizontal Scale,Pt Fmt,Yzero,Probe Atten," \
        "Model Number,Serial Number,Firmware Version,Window,Span", name, ",")
  split("2.000000e+03,2.000000e-04,0.000000000000e+00,MATH,dBV,2.000000e+01,0.000000e+00," \
        "Hz,2.500000e+02,Y,0.000000e+00,1.000000e+00,TDS2024B,C012345,FV:v22.11,Hanning," \
        "2.500000e+03", value, ",")
  for (k = 0; k < 1000; k++) {
    settings = k < 17 ? name[k + 1] "," value[k + 1] : ","
    printf "%s,,  %.12f,  %.6e\n", settings, k * 2.5, -60 + 25 * ((k * 13) % 7) / 7
  }
}' > F0000MTH.CSV
awk -F, '{ printf "%s %.17g\n", $4 + 0, 10 ^ ($5 / 20) }' F0000MTH.CSV > direct.txt
prep_then_kelmor "kelmor-prep --columns 4,5 --db 1 F0000MTH.CSV lines.txt"
same_as_direct "oscilloscope CSV, columns 4 and 5, dBV"

# A spectrum analyser's trace in dBm on 50 ohm.
{
  printf 'Model,DSA815\nTrace,Trace 1\nStart Frequency(Hz),1000\nStop Frequency(Hz),5000\n'
  printf 'RBW(Hz),10\nPoints,401\nFrequency(Hz),Amplitude(dBm)\n'
  awk 'BEGIN { for (k = 0; k < 401; k++) printf "%.1f,%.2f\n", 1000 + k * 10, -80 + 40 * ((k * 29) % 13) / 13 }'
} > trace.csv
awk -F, 'NR > 7 { printf "%s %.17g\n", $1, 0.22360679774997896 * 10 ^ ($2 / 20) }' trace.csv > direct.txt
prep_then_kelmor "kelmor-prep --db 0.22360679774997896 trace.csv lines.txt"
same_as_direct "analyser trace in dBm"

# A vibration PSD table in g^2/Hz: frequencies rounded to 0.01 Hz, an odd first line at 0.1 Hz.
awk 'BEGIN { print "Freq(Hz)   PSD(g^2/Hz)"; printf "0.1   0.001\n"
  for (k = 1; k < 300; k++) printf "%.2f   %.4e\n", k * 7.8125, 0.001 + 0.04 * ((k * 7) % 5) / 5 }' \
  > halt.txt
# The lines' bandwidth: the mean of the spacings within 1 % of their median.
awk 'NR > 1 { f[n++] = $1; d[n - 1] = $2 }
  END {
    for (i = 1; i < n; i++) s[i] = f[i] - f[i - 1]
    m = n - 1
    for (i = 1; i <= m; i++) for (j = i + 1; j <= m; j++) if (s[j] < s[i]) { t = s[i]; s[i] = s[j]; s[j] = t }
    median = m % 2 ? s[(m + 1) / 2] : (s[m / 2] + s[m / 2 + 1]) / 2
    for (i = 1; i <= m; i++) if (s[i] >= median * 0.99 && s[i] <= median * 1.01) { sum += s[i]; used++ }
    w = sum / used
    for (i = 0; i < n; i++) printf "%s %.17g\n", f[i], sqrt(d[i] * w)
  }' halt.txt > direct.txt
prep_then_kelmor "kelmor-prep --psd halt.txt lines.txt"
same_as_direct "vibration PSD table"

# Band levels of a density against closed-form integrals, from the lowest band resolved, for the
# bands that lie within the data. `curve` holds the density's points: "f d" per line, and `mode`
# says how it is interpolated (loglog or linear).
check_bands() {  # check_bands NAME MODE CURVE
  local from
  from=$(sed -n 's/^kelmor-prep: one-third-octave bands are resolved from \([0-9.]*\) Hz up$/\1/p' summary.txt)
  [[ -n $from ]] || fail "$1: no resolved band in the summary: $(cat summary.txt)"
  awk -v mode="$2" -v from="$from" '
    BEGIN { n = 0; bands = 0 }
    FNR == NR { f[n] = $1; d[n] = $2; n++; next }
    NF == 2 { centre[bands] = $1; level[bands] = $2; bands++ }
    function integral(a, b,    i, lo, hi, k, total, d1, d2) {
      total = 0
      for (i = 0; i + 1 < n; i++) {
        lo = a > f[i] ? a : f[i]; hi = b < f[i + 1] ? b : f[i + 1]
        if (lo >= hi) continue
        if (mode == "loglog") {
          k = log(d[i + 1] / d[i]) / log(f[i + 1] / f[i])
          total += d[i] / f[i] ^ k * (hi ^ (k + 1) - lo ^ (k + 1)) / (k + 1)
        } else {
          d1 = d[i] + (d[i + 1] - d[i]) * (lo - f[i]) / (f[i + 1] - f[i])
          d2 = d[i] + (d[i + 1] - d[i]) * (hi - f[i]) / (f[i + 1] - f[i])
          total += (d1 + d2) / 2 * (hi - lo)
        }
      }
      return total
    }
    END {
      third = 2 ^ (1 / 6)
      for (b = 0; b + 1 < bands; b++) {
        lower = centre[b] / third; upper = centre[b + 1] / third
        if (centre[b] + 0 < from + 0 || lower < f[0] || upper > f[n - 1]) continue
        expected = sqrt(integral(lower, upper))
        error = (level[b] - expected) / expected
        if (error > 0.005 || error < -0.005) { printf "band %s: %s, closed form %.6g\n", centre[b], level[b], expected; bad = 1 }
        checked++
      }
      if (checked < 5) { print "only " checked " bands checked"; bad = 1 }
      print checked > "checked.txt"
      exit bad
    }' "$3" bands.txt || fail "$1: band levels"
  echo "ok: $1 ($(cat checked.txt) bands from $from Hz within 0.5 %)"
}

# A test profile of PSD breakpoints, interpolated log-log.
printf '20 0.01\n80 0.04\n350 0.04\n2000 0.007\n' > profile.txt
prep_then_kelmor "kelmor-prep --psd --grid 0.01 --loglog profile.txt lines.txt"
check_bands "test profile of PSD breakpoints" loglog profile.txt

# A log-spaced noise curve (an ASD in g/sqrt(Hz), 30 points a decade), interpolated linearly in
# the density, the square of the ASD.
awk 'BEGIN { print "# frequency (Hz)  ASD (g/rtHz)"
  for (k = 0; k <= 75; k++) { f = 5 * 10 ^ (k / 30); printf "%.6g %.6g\n", f, 0.001 * (1 + 40 / f) } }' \
  > curve.txt
awk '!/^#/ { printf "%s %.17g\n", $1, $2 * $2 }' curve.txt > density.txt
prep_then_kelmor "kelmor-prep --asd --grid 0.01 curve.txt lines.txt"
check_bands "log-spaced ASD curve" linear density.txt

# A two-sided FFT magnitude, -fs/2 to fs/2 - df: the -fs/2 line has no partner.
awk 'BEGIN { print "# two-sided spectrum, fs = 1024 Hz"
  for (k = -128; k < 128; k++) printf "%d %.6g\n", k * 4, 0.01 + ((k * 17 + 3000) % 23) / 23 }' > fft.txt
awk '!/^#/ { f = $1 < 0 ? -$1 : $1; p[f] += $2 * $2 }
  END { for (f in p) printf "%s %.17g\n", f, sqrt(p[f]) }' fft.txt | sort -g > direct.txt
prep_then_kelmor "kelmor-prep --two-sided fft.txt lines.txt"
same_as_direct "two-sided FFT"

# A whole FFT of 4096 samples at fs = 8192 Hz, stored from 0 to fs, magnitudes not divided by N.
awk 'BEGIN { for (k = 0; k < 4096; k++) printf "%d\t%.6g\n", k * 2, 4096 * (0.01 + ((k * 31) % 19) / 19) }' \
  > fft.txt
awk '{ f = $1 > 4096 ? 8192 - $1 : $1; x = $2 / 4096; p[f] += x * x }
  END { for (f in p) printf "%s %.17g\n", f, sqrt(p[f]) }' fft.txt | sort -g > direct.txt
prep_then_kelmor "kelmor-prep --nyquist 4096 --scale 1/4096 fft.txt lines.txt"
grep -q 4096 summary.txt || fail "the summary does not say N: $(cat summary.txt)"
same_as_direct "whole FFT stored 0..fs"

# Complex FFT columns.
awk 'BEGIN { print "Frequency,Real,Imaginary"
  for (k = 0; k < 500; k++) printf "%.3f,%.6e,%.6e\n", k * 3.125, ((k * 7) % 9 - 4) / 10, ((k * 5) % 11 - 5) / 10 }' \
  > fft.csv
awk -F, 'NR > 1 { printf "%s %.17g\n", $1, sqrt($2 * $2 + $3 * $3) }' fft.csv > direct.txt
prep_then_kelmor "kelmor-prep --columns 1,2,3 fft.csv lines.txt"
same_as_direct "complex FFT columns"

# A sensor's spectrum in volts, 100 mV/g.
awk 'BEGIN { print "f(Hz) V"; for (k = 0; k < 800; k++) printf "%.2f %.5e\n", k * 1.25, 0.002 * (1 + (k * 3) % 8) }' \
  > volts.txt
awk 'NR > 1 { printf "%s %.17g\n", $1, 10 * $2 }' volts.txt > direct.txt
prep_then_kelmor "kelmor-prep --scale 10 volts.txt lines.txt"
same_as_direct "sensor in volts"

while IFS= read -r command; do
  printf '%s\n' "${tested[@]}" | grep -qxF -- "$command" || fail "README command not tested: $command"
done <<< "$table"
echo "README table: $(wc -l <<< "$table") commands, each run on its export's shape"
